/*
 * Turns settings.json, read from disk or passed in as text, into the loader's ContentSettings.
 * Both entry points parse to a Json document and hand it to one shared step, which checks each key
 * and fills a local copy. Only a document without errors replaces settings_ and has its layer
 * names passed to Layers; otherwise the errors are reported and the previous settings stay.
 */
#include <algorithm>

#include "platform/content/ContentLoaderLocal.h"

namespace dm {

bool ContentLoader::LoadSettings() {
    std::vector<std::string> errs;
    std::string display = displayRoot_ + "/settings.json";
    auto doc = ReadJsonFile(dir_ / "settings.json", display, errs);
    if (!doc) {
        Report(std::move(errs));
        return false;
    }
    return ApplySettings(*doc, display);
}

// Uses the same display path as the file version, so errors in the text are reported under
// settings.json.
bool ContentLoader::LoadSettingsText(std::string_view text) {
    std::vector<std::string> errs;
    std::string display = displayRoot_ + "/settings.json";
    auto doc = ParseJson(text, display, errs);
    if (!doc) {
        Report(std::move(errs));
        return false;
    }
    return ApplySettings(*doc, display);
}

bool ContentLoader::ApplySettings(const Json& doc, const std::string& display) {
    Reader r(*this, nullptr, display, false);
    // Starts from defaults rather than from settings_, so a key left out of the document goes back
    // to its default instead of keeping the last loaded value.
    ContentSettings s;
    if (!doc.is_object()) {
        r.Expected("", "an object", doc);
        Report(r.TakeErrors());
        return false;
    }
    // A bad value is recorded and skipped, so one load can report several mistakes.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        std::string p = JsonPointer("", it.key());
        const Json& v = *it;
        if (it.key() == "layers") {
            if (!v.is_array() || v.size() > static_cast<size_t>(Layers::kCount)) {
                r.Expected(p, "a list of at most 32 layer names", v);
                continue;
            }
            // The position in the list is the layer's index: ["A", "", "B"] fills slots 0 and 2
            // and leaves the rest empty. Empty names may therefore repeat.
            s.layers = {};
            for (size_t i = 0; i < v.size(); ++i) {
                std::string ip = JsonPointer(p, i);
                if (!v[i].is_string()) {
                    r.Expected(ip, "a layer name (\"\" for none)", v[i]);
                    continue;
                }
                const auto& n = v[i].get_ref<const std::string&>();
                if (!n.empty() && std::find(s.layers.begin(), s.layers.end(), n) != s.layers.end()) {
                    r.Error(ip, "layer " + DescribeJson(v[i]) + " named twice");
                    continue;
                }
                s.layers[i] = n;
            }
        } else if (it.key() == "tags") {
            const std::string limit = "a list of at most " + std::to_string(kMaxListLength) + " tag names";
            if (!v.is_array()) {
                r.Expected(p, limit, v);
                continue;
            }
            // Checked apart from the type so that the message can give the actual length.
            if (v.size() > kMaxListLength) {
                r.Error(p, "expected " + limit + ", got a list of " + std::to_string(v.size()));
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                std::string ip = JsonPointer(p, i);
                if (!v[i].is_string() || v[i].get_ref<const std::string&>().empty()) {
                    r.Expected(ip, "a tag name", v[i]);
                    continue;
                }
                const auto& n = v[i].get_ref<const std::string&>();
                if (std::find(s.tags.begin(), s.tags.end(), n) != s.tags.end()) {
                    // A repeated "Untagged" is dropped without an error; other repeats fail the
                    // load.
                    if (n != "Untagged") r.Error(ip, "tag " + DescribeJson(v[i]) + " named twice");
                    continue;
                }
                s.tags.push_back(n);
            }
        } else if (it.key() == "referenceResolution") {
            bool good = v.is_array() && v.size() == 2;
            // Stops at the first bad item. An unsigned value too large for int64_t turns negative
            // and fails the lower bound, and 1920.0 is refused because it is not an integer.
            for (size_t i = 0; good && i < 2; ++i)
                good = v[i].is_number_integer() && v[i].get<int64_t>() >= 1 && v[i].get<int64_t>() <= 16384;
            if (!good) {
                r.Expected(p, "[width, height] in pixels from 1 to 16384", v);
                continue;
            }
            s.referenceWidth = v[0].get<int>();
            s.referenceHeight = v[1].get<int>();
        } else if (it.key() == "targetFrameRate") {
            if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > 1000) {
                r.Expected(p, "an integer from 1 to 1000", v);
                continue;
            }
            s.targetFrameRate = v.get<int>();
        } else {
            r.Error(p, "unknown setting \"" + it.key() +
                           "\" (settings are layers, tags, referenceResolution, targetFrameRate)");
        }
    }
    if (r.failed()) {
        Report(r.TakeErrors());
        return false;
    }
    settings_ = std::move(s);
    // Reads from settings_ because s has just been moved from.
    Layers::SetNames(settings_.layers);
    return true;
}

}  // namespace dm
