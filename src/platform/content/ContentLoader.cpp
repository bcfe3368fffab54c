/*
 * Reads scene and template files and builds them only once the whole file has passed its checks.
 * Both kinds take one path: parse the JSON, read it into a Plan through a Reader, run the path
 * checks, then either report the errors or hand the plan to a ContentBuilder. A template named
 * inside another file comes back into ReadTemplate through TemplateFor. During this, loading_ is
 * the stack that exposes cycles, and failed_ remembers files that should not be tried again.
 */
#include "platform/content/ContentLoader.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/content/ContentLoaderLocal.h"
#include "platform/scene/World.h"

namespace dm {

ContentLoader::ContentLoader(std::filesystem::path directory) : dir_(std::move(directory)) {
    std::filesystem::path norm = dir_.lexically_normal();
    // "data/content" ends in the filename "content". "data/content/" has an empty filename, so its
    // parent path supplies "content" instead. A bare "/" has neither and falls back to the path
    // itself.
    if (norm.has_filename())
        displayRoot_ = norm.filename().string();
    else
        displayRoot_ = norm.parent_path().filename().string();
    if (displayRoot_.empty()) displayRoot_ = norm.string();
}

ContentLoader::~ContentLoader() = default;

std::string ContentLoader::Display(std::string_view folder, std::string_view name) const {
    std::string d = displayRoot_ + "/";
    if (!folder.empty()) d += std::string(folder) + "/";
    return d + std::string(name) + ".json";
}

// Spells out a cycle for an error message. With "templates/A" and "templates/B" loading and A
// named again, the result is "A -> B -> A"; entries outside the cycle, before the first A, are
// left out.
std::string ContentLoader::Chain(std::string_view key) const {
    std::string chain;
    bool on = false;
    for (auto& k : loading_) {
        if (k == key) on = true;
        if (on) chain += k.substr(k.find('/') + 1) + " -> ";
    }
    return chain + std::string(key.substr(key.find('/') + 1));
}

void ContentLoader::Report(std::vector<std::string> errors) {
    for (auto& e : errors) {
        if (logErrors_) Log::Error(e);
        errors_.push_back(std::move(e));
    }
}

void ContentLoader::Install(World& world) {
    world.SetSceneSource([this](World& w, std::string_view name) { return LoadScene(w, name); });
    world.SetTemplateSource([this](World& w, std::string_view name) { return LoadTemplate(w, name); });
    // The rate is copied once, so the settings must be loaded before this call to take effect in
    // the world.
    world.time().targetFrameRate = settings_.targetFrameRate;
}

bool ContentLoader::LoadLibraries() {
    bool clean = true;
    for (const LibraryInfo& lib : ContentRegistry::Instance().libraries()) {
        std::vector<std::string> errs = lib.load(dir_, displayRoot_);
        // A failing library does not stop the loop, so one run reports the errors of them all.
        clean = clean && errs.empty();
        Report(std::move(errs));
    }
    return clean;
}

// ---- scenes and templates ---------------------------------------------------------------------

bool ContentLoader::LoadScene(World& world, std::string_view name) {
    return ReadScene(world, name, nullptr, true);
}

bool ContentLoader::LoadSceneText(World& world, std::string_view name, std::string_view text) {
    std::string t(text);
    return ReadScene(world, name, &t, true);
}

bool ContentLoader::CheckScene(World& world, std::string_view name) {
    return ReadScene(world, name, nullptr, false);
}

// A non-null text replaces the file's contents, and build set to false stops after the checks.
bool ContentLoader::ReadScene(World& world, std::string_view name, const std::string* text, bool build) {
    std::string display = Display("scenes", name);
    std::vector<std::string> errs;
    if (!ValidName(name)) {
        Report({displayRoot_ + "/scenes: invalid scene name " + DescribeJson(Json(std::string(name)))});
        return false;
    }
    auto doc = text ? ParseJson(*text, display, errs)
                    : ReadJsonFile(dir_ / "scenes" / (std::string(name) + ".json"), display, errs);
    if (!doc) {
        Report(std::move(errs));
        return false;
    }
    Reader r(*this, &world, display, false);
    Plan plan;
    r.SetPlan(&plan);
    if (!doc->is_object()) {
        r.Expected("", "a scene {\"objects\": [...]}", *doc);
    } else {
        // Unknown keys do not end the reading, so mistakes in the objects are reported in the same
        // run.
        for (auto it = doc->begin(); it != doc->end(); ++it)
            if (it.key() != "objects")
                r.Error(JsonPointer("", it.key()), "unknown key \"" + it.key() + "\" (a scene has objects)");
        auto objs = doc->find("objects");
        if (objs == doc->end()) {
            r.Error("", "missing \"objects\"");
        } else if (!objs->is_array() || objs->size() > kMaxListLength) {
            r.Expected("/objects", "a list of objects", *objs);
        } else {
            for (size_t i = 0; i < objs->size(); ++i) {
                PlanObject o;
                // The result can be ignored because errors collect in the reader and failed()
                // decides below. The builder takes pointers into plan.roots only after this loop,
                // when the vector no longer grows.
                r.ReadObject((*objs)[i], JsonPointer("/objects", i), false, o);
                plan.roots.push_back(std::move(o));
            }
        }
    }
    r.RunChecks();
    if (r.failed()) {
        Report(r.TakeErrors());
        return false;
    }
    // Even without building the scene, any templates it names have been loaded into the world by
    // this point.
    if (!build) return true;
    World::Batch batch(world);
    ContentBuilder b(world, false);
    for (const PlanObject& o : plan.roots)
        b.Build(o, nullptr, nullptr);
    b.Finish();
    return true;
}

SceneObject* ContentLoader::LoadTemplate(World& world, std::string_view name) {
    // A template already in the world wins over its file. LoadTemplateText has no such shortcut
    // and goes on to read the text it is given.
    if (SceneObject* t = world.FindTemplate(name)) return t;
    return ReadTemplate(world, name, nullptr);
}

SceneObject* ContentLoader::LoadTemplateText(World& world, std::string_view name, std::string_view text) {
    std::string t(text);
    return ReadTemplate(world, name, &t);
}

SceneObject* ContentLoader::ReadTemplate(World& world, std::string_view name, const std::string* text) {
    std::string display = Display("templates", name);
    std::string key = "templates/" + std::string(name);
    if (!ValidName(name)) {
        Report({displayRoot_ + "/templates: invalid template name " + DescribeJson(Json(std::string(name)))});
        return nullptr;
    }
    // The first failure was already reported, so a repeat returns null quietly. Supplied text is
    // still tried, and a success clears the mark.
    if (!text && failed_.count(key)) return nullptr;
    std::vector<std::string> errs;
    auto doc = text ? ParseJson(*text, display, errs)
                    : ReadJsonFile(dir_ / "templates" / (std::string(name) + ".json"), display, errs);
    if (!doc) {
        failed_.insert(key);
        Report(std::move(errs));
        return nullptr;
    }
    // The key must stay on the stack through both ReadObject and RunChecks, since either may load
    // further templates, and come off before any return.
    loading_.push_back(key);
    Reader r(*this, &world, display, true);
    Plan plan;
    // The root must exist before reading starts, because path checks in a template file begin at
    // roots.front().
    plan.roots.emplace_back();
    r.SetPlan(&plan);
    r.ReadObject(*doc, "", true, plan.roots.front());
    r.RunChecks();
    loading_.pop_back();
    if (r.failed()) {
        failed_.insert(key);
        Report(r.TakeErrors());
        return nullptr;
    }
    failed_.erase(key);
    World::Batch batch(world);
    ContentBuilder b(world, true);
    // Build takes a non-null name as the sign to create a template rather than an ordinary object.
    std::string n(name);
    SceneObject* root = b.Build(plan.roots.front(), nullptr, &n);
    b.Finish();
    return root;
}

const SceneObject* ContentLoader::TemplateFor(World& world, std::string_view name, const std::string& pointer,
                                              Reader& from) {
    std::string key = "templates/" + std::string(name);
    // This comes before the world lookup. If A is already in the world and new text for A names A,
    // looking it up first would return the old template and hide the cycle.
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
        from.Error(pointer,
                   "template \"" + std::string(name) + "\" refers back to itself (" + Chain(key) + ")");
        return nullptr;
    }
    if (SceneObject* t = world.FindTemplate(name)) return t;
    std::error_code ec;
    // Testing for the file here lets a wrong name be reported at the place that uses it, apart
    // from a template that exists but fails to load.
    if (!ValidName(name) ||
        !std::filesystem::is_regular_file(dir_ / "templates" / (std::string(name) + ".json"), ec)) {
        from.Error(pointer, "unknown template " + DescribeJson(Json(std::string(name))));
        return nullptr;
    }
    // The stack includes the files still being read, so with 16 open a 17th is refused, which
    // bounds the recursion.
    if (loading_.size() >= kMaxNesting) {
        from.Error(pointer, "templates and assets nested more than " + std::to_string(kMaxNesting) + " deep");
        return nullptr;
    }
    SceneObject* t = ReadTemplate(world, name, nullptr);
    // The template's own mistakes are reported under its own file. This extra error makes the
    // referring file fail too, so it is not built with a missing part.
    if (!t) from.Error(pointer, "template \"" + std::string(name) + "\" failed to load");
    return t;
}

}  // namespace dm
