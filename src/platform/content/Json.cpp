#include "platform/content/Json.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace dm {

std::string JsonPointer(std::string_view base, std::string_view key) {
    std::string out(base);
    out += '/';
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonPointer(std::string_view base, size_t index) {
    return std::string(base) + "/" + std::to_string(index);
}

std::string DescribeJson(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::null:
            return "null";
        case Json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            // Long texts are cut so that one bad value cannot flood the report.
            if (s.size() > 60)
                return Json(s.substr(0, 60)).dump(-1, ' ', false, Json::error_handler_t::replace) + "...";
            return v.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        default:
            return v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

namespace {

// Nesting depth, counted with the same view of strings and comments as the parser has, so that
// a deeply nested file is turned away before anything walks it recursively.
bool DepthWithin(std::string_view t, int maxDepth, size_t& where) {
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '"') {
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i < t.size() && t[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            size_t end = t.find("*/", i + 2);
            if (end == std::string_view::npos) return true;  // the parser reports the open comment
            i = end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                where = i;
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::string LineColumn(std::string_view t, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < t.size(); ++i) {
        if (t[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Builds the document as the library's own parser does, but keeps track of where it is, so that a
// number out of range or a key given twice is reported at its place.
class Builder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Builder(std::string_view text, JsonTextError& error) : text_(text), error_(error) {}

    Json root;

    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(number_integer_t v) { return Value(v); }
    bool number_unsigned(number_unsigned_t v) { return Value(v); }
    bool number_float(number_float_t v, const string_t&) { return Value(v); }
    bool string(string_t& v) { return Value(std::move(v)); }
    bool binary(binary_t& v) { return Value(Json::binary(std::move(v))); }
    bool start_object(std::size_t) {
        open_.push_back({Place(Json::object()), {}, false});
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back({Place(Json::array()), {}, false});
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool key(string_t& k) {
        Frame& f = open_.back();
        if (f.value->contains(k)) {
            error_.pointer = JsonPointer(Pointer(open_.size() - 1), k);
            error_.reason = "duplicate key " + Json(k).dump(-1, ' ', false, Json::error_handler_t::replace);
            return false;
        }
        f.key = k;
        f.hasKey = true;
        slot_ = &(*f.value)[std::move(k)];
        return true;
    }
    bool parse_error(std::size_t position, const std::string& token, const Json::exception& ex) {
        if (ex.id == 406) {  // a number beyond the range of a double
            error_.pointer = Pointer(open_.size());
            error_.position = LineColumn(text_, position >= token.size() ? position - token.size() : 0);
            error_.reason = "number " + token + " is out of range";
            return false;
        }
        // "[json.exception.parse_error.101] parse error at line 2, column 18: syntax error ..."
        std::string msg = ex.what();
        if (size_t close = msg.find("] ");
            msg.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
            msg = msg.substr(close + 2);
        constexpr std::string_view kAt = "parse error at ";
        if (size_t colon = msg.find(": "); msg.starts_with(kAt) && colon != std::string::npos) {
            error_.position = msg.substr(kAt.size(), colon - kAt.size());
            msg = msg.substr(colon + 2);
        }
        error_.reason = std::move(msg);
        error_.syntax = true;
        return false;
    }

private:
    struct Frame {
        Json* value;
        std::string key;
        bool hasKey;
    };

    bool Value(Json v) {
        Place(std::move(v));
        return true;
    }

    // Puts a value where the parser is (the root, the next item of a list, the latest key's value).
    Json* Place(Json v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        Json& top = *open_.back().value;
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    // The place being read inside the first `depth` open containers.
    std::string Pointer(size_t depth) const {
        std::string p;
        for (size_t i = 0; i < depth; ++i) {
            const Frame& f = open_[i];
            bool innermost = i + 1 == open_.size();
            if (f.value->is_array())  // an open child is already the last item; a value being read is next
                p = JsonPointer(p, innermost ? f.value->size() : f.value->size() - 1);
            else if (f.hasKey)
                p = JsonPointer(p, f.key);
        }
        return p;
    }

    std::string_view text_;
    JsonTextError& error_;
    std::vector<Frame> open_;
    Json* slot_ = nullptr;  // where the value of the object's latest key goes
};

}  // namespace

std::string JsonTextError::Message() const {
    if (syntax) return "parse error at " + position + ": " + reason;
    return position.empty() ? reason : reason + " at " + position;
}

std::optional<Json> ParseJsonText(std::string_view text, JsonTextError& error, const JsonLimits& limits) {
    error = {};
    if (text.size() > limits.maxBytes) {
        error.reason = "file is larger than " + std::to_string(limits.maxBytes) + " bytes";
        return std::nullopt;
    }
    size_t where = 0;
    if (!DepthWithin(text, limits.maxDepth, where)) {
        error.reason = "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
        error.position = LineColumn(text, where);
        return std::nullopt;
    }
    Builder builder(text, error);
    if (!Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/true))
        return std::nullopt;
    return std::move(builder.root);
}

std::optional<Json> ParseJson(std::string_view text, std::string_view display,
                              std::vector<std::string>& errors, const JsonLimits& limits) {
    JsonTextError e;
    auto doc = ParseJsonText(text, e, limits);
    if (!doc) {
        std::string msg = std::string(display) + ": ";
        if (!e.pointer.empty()) msg += e.pointer + ": ";
        errors.push_back(msg + e.Message());
    }
    return doc;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string_view display,
                                 std::vector<std::string>& errors, const JsonLimits& limits) {
    std::string prefix = std::string(display) + ": ";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        errors.push_back(prefix + "no such file");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(prefix + "cannot be read");
        return std::nullopt;
    }
    // Read at most one byte past the limit: enough to know the file is too large.
    auto size = std::filesystem::file_size(file, ec);
    if (ec) size = 0;
    std::string text(std::min<uintmax_t>(size, limits.maxBytes) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        errors.push_back(prefix + "cannot be read");
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    return ParseJson(text, display, errors, limits);
}

}  // namespace dm
