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

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string_view display,
                              std::vector<std::string>& errors, const JsonLimits& limits) {
    std::string prefix = std::string(display) + ": ";
    if (text.size() > limits.maxBytes) {
        errors.push_back(prefix + "file is larger than " + std::to_string(limits.maxBytes) + " bytes");
        return std::nullopt;
    }
    size_t where = 0;
    if (!DepthWithin(text, limits.maxDepth, where)) {
        errors.push_back(prefix + "nested deeper than " + std::to_string(limits.maxDepth) + " levels at " +
                         LineColumn(text, where));
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep its line and column.
        std::string msg = e.what();
        if (size_t close = msg.find("] ");
            msg.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
            msg = msg.substr(close + 2);
        errors.push_back(prefix + msg);
        return std::nullopt;
    }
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
