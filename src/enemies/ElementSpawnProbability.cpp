/*
 * Checks and reads one weighted spawn entry from JSON, reporting faults through the context, and
 * returns a function that builds the value once a BuildContext is given.
 */
#include "enemies/ElementSpawnProbability.h"

namespace dm {

std::optional<Maker<ElementSpawnProbability>> ElementSpawnProbabilityCodec::Read(const Json& j,
                                                                                 ReadContext& cx,
                                                                                 const std::string& p) {
    if (!j.is_object()) {
        cx.Expected(p, "an object with templateZombie and probability", j);
        return std::nullopt;
    }
    bool ok = true;
    // An unknown key doesn't stop the reading, so faults in the known fields are reported in the
    // same pass; ok then rejects the entry.
    for (auto& [key, value] : j.items())
        if (key != "templateZombie" && key != "probability") {
            cx.Error(JsonPointer(p, key), "unknown key (expected templateZombie or probability)");
            ok = false;
        }
    if (!j.contains("templateZombie") || !j.contains("probability")) {
        cx.Error(p, "expected both templateZombie and probability");
        return std::nullopt;
    }
    // Both fields are read before either result is tested, so one bad field doesn't hide errors in
    // the other.
    auto tpl = TemplateCodec::Read(j["templateZombie"], cx, JsonPointer(p, "templateZombie"));
    auto weight = IntCodec::Read(j["probability"], cx, JsonPointer(p, "probability"));
    if (!ok || !tpl || !weight) return std::nullopt;
    return [tpl = std::move(*tpl), weight = std::move(*weight)](const BuildContext* b) {
        return ElementSpawnProbability{tpl(b), weight(b)};
    };
}

}  // namespace dm
