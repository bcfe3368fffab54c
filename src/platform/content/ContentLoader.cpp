#include "platform/content/ContentLoader.h"

#include <algorithm>
#include <optional>

#include "platform/base/Log.h"
#include "platform/scene/World.h"

namespace dm {

namespace {

constexpr size_t kMaxErrorsPerFile = 100;
constexpr size_t kMaxObjectsPerFile = 100000;  // counting every object its instances copy
constexpr size_t kMaxNesting = 16;             // templates and assets loading one another

// Names become file names, so they stay plain: no folders, no leading dot.
bool ValidName(std::string_view n) {
    if (n.empty() || n.size() > 128 || n[0] == '.') return false;
    for (char c : n) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == ' ' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Splits "A/B/C"; "" and "." are the starting object itself.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.empty() || path == ".") return parts;
    while (true) {
        size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return parts;
}

SceneObject* FindPath(SceneObject* from, const std::vector<std::string_view>& parts, size_t first) {
    SceneObject* o = from;
    for (size_t i = first; o && i < parts.size(); ++i) {
        SceneObject* next = nullptr;
        for (SceneObject* ch : o->children())
            if (ch->name == parts[i]) {
                next = ch;
                break;
            }
        o = next;
    }
    return o;
}

// Objects in a tree, counted without recursion and no further than the limit.
size_t CountTree(const SceneObject& root, size_t limit) {
    std::vector<const SceneObject*> stack{&root};
    size_t n = 0;
    while (!stack.empty() && n <= limit) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        ++n;
        for (const SceneObject* ch : o->children())
            stack.push_back(ch);
    }
    return n;
}

}  // namespace

// ---- the plan: a file read and checked, not yet built ------------------------------------------

struct ObjectProps {
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position, rotation, scale;
};

struct PlanComponent {
    const KindInfo* kind = nullptr;
    std::optional<bool> enabled;
    std::vector<FieldApply> fields;
};

struct PlanPatch {
    std::string path;  // inside the instance, from its root
    ObjectProps props;
    std::vector<std::pair<size_t, PlanComponent>> components;  // index among the target's components
};

struct PlanObject {
    std::string name;
    ObjectProps props;
    const SceneObject* templ = nullptr;  // an instance of this template
    std::vector<PlanComponent> components;
    std::vector<PlanPatch> patches;
    std::vector<PlanObject> children;
};

struct ContentLoader::Plan {
    std::vector<PlanObject> roots;  // one for a template file
};

class ContentLoader::Reader final : public ReadContext {
public:
    Reader(ContentLoader& loader, World* world, std::string display, bool templateFile)
        : loader_(loader), world_(world), display_(std::move(display)), templateFile_(templateFile) {}

    void Error(const std::string& pointer, std::string message) override {
        if (errors_.size() < kMaxErrorsPerFile)
            errors_.push_back(display_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
        else
            ++dropped_;
    }
    void FileError(std::string message) { errors_.push_back(display_ + ": " + message); }
    std::string_view assetName() const override { return assetName_; }
    void SetAssetName(std::string name) { assetName_ = std::move(name); }

    const SceneObject* Template(std::string_view name, const std::string& pointer) override {
        if (!world_) {
            Error(pointer, "templates cannot be named here");
            return nullptr;
        }
        return loader_.TemplateFor(*world_, name, pointer, *this);
    }
    std::shared_ptr<const void> Asset(const AssetKindInfo& kind, std::string_view name,
                                      const std::string& pointer) override {
        return loader_.AssetFor(kind, name, pointer, this);
    }
    void CheckPath(const std::string& pointer, std::string path, PathCheck check) override {
        if (!plan_) {
            Error(pointer, "object paths can only be used in scenes and templates");
            return;
        }
        checks_.push_back({pointer, std::move(path), std::move(check)});
    }

    // Runs the path checks once the whole file is read; checks may add more checks.
    void RunChecks() {
        for (size_t i = 0; i < checks_.size(); ++i) {
            std::string pointer = checks_[i].pointer, path = checks_[i].path;
            PathCheck check = checks_[i].check;
            PathTarget target;
            target.path = path;
            if (!Resolve(path, target)) {
                Error(pointer, "no object at path \"" + path + "\"");
                continue;
            }
            if (check) check(target, *this);
        }
    }

    std::vector<std::string> TakeErrors() {
        if (dropped_) errors_.push_back(display_ + ": ... and " + std::to_string(dropped_) + " more errors");
        dropped_ = 0;
        return std::move(errors_);
    }
    bool failed() const { return !errors_.empty() || dropped_ > 0; }

    // Reading.
    bool ReadObject(const Json& j, const std::string& p, bool templateRoot, PlanObject& out);
    bool ReadComponent(const Json& j, const std::string& p, PlanComponent& out);
    bool ReadFields(const Json& j, const std::string& p, const KindInfo& kind, bool kindKey,
                    PlanComponent& out);
    bool ReadProp(const std::string& key, const Json& v, const std::string& p, ObjectProps& props,
                  bool& known);
    bool ReadPatch(const Json& j, const std::string& p, const SceneObject& templ, const std::string& path,
                   PlanPatch& out);

    void SetPlan(const Plan* plan) { plan_ = plan; }
    size_t objectCount = 0;

private:
    struct Node {
        const PlanObject* plan = nullptr;
        const SceneObject* real = nullptr;
    };
    bool Child(Node n, std::string_view name, Node& out) const {
        if (n.plan) {
            if (n.plan->templ)
                for (const SceneObject* ch : n.plan->templ->children())
                    if (ch->name == name) {
                        out = {nullptr, ch};
                        return true;
                    }
            for (const PlanObject& ch : n.plan->children)
                if (ch.name == name) {
                    out = {&ch, nullptr};
                    return true;
                }
            return false;
        }
        for (const SceneObject* ch : n.real->children())
            if (ch->name == name) {
                out = {nullptr, ch};
                return true;
            }
        return false;
    }
    bool Resolve(const std::string& path, PathTarget& target) const {
        auto parts = SplitPath(path);
        Node n;
        size_t first = 0;
        if (templateFile_) {
            n.plan = &plan_->roots.front();
        } else {
            if (parts.empty()) return false;
            auto it = std::find_if(plan_->roots.begin(), plan_->roots.end(),
                                   [&](const PlanObject& r) { return r.name == parts[0]; });
            if (it == plan_->roots.end()) return false;
            n.plan = &*it;
            first = 1;
        }
        for (size_t i = first; i < parts.size(); ++i)
            if (!Child(n, parts[i], n)) return false;
        if (n.plan) {
            if (n.plan->templ)
                for (auto& c : n.plan->templ->components())
                    target.components.push_back(c.get());
            for (auto& pc : n.plan->components)
                target.components.push_back(&pc.kind->Prototype());
        } else {
            for (auto& c : n.real->components())
                target.components.push_back(c.get());
        }
        return true;
    }

    struct Check {
        std::string pointer, path;
        PathCheck check;
    };
    ContentLoader& loader_;
    World* world_;
    std::string display_;
    std::string assetName_;
    bool templateFile_;
    const Plan* plan_ = nullptr;
    std::vector<Check> checks_;
    std::vector<std::string> errors_;
    size_t dropped_ = 0;
};

bool ContentLoader::Reader::ReadProp(const std::string& key, const Json& v, const std::string& p,
                                     ObjectProps& props, bool& known) {
    known = true;
    if (key == "tag") {
        if (!v.is_string()) {
            Expected(p, "a tag name", v);
            return false;
        }
        auto& tags = loader_.settings_.tags;
        if (std::find(tags.begin(), tags.end(), v.get_ref<const std::string&>()) == tags.end()) {
            Error(p, "unknown tag " + DescribeJson(v));
            return false;
        }
        props.tag = v.get<std::string>();
        return true;
    }
    if (key == "layer") {
        auto l = LayerCodec::Read(v, *this, p);
        if (l) props.layer = (*l)(nullptr);
        return l.has_value();
    }
    if (key == "active") {
        auto b = BoolCodec::Read(v, *this, p);
        if (b) props.active = (*b)(nullptr);
        return b.has_value();
    }
    if (key == "position" || key == "rotation" || key == "scale") {
        auto m = Vec3Codec::Read(v, *this, p);
        if (!m) return false;
        Vec3 value = (*m)(nullptr);
        if (key == "position") props.position = value;
        if (key == "rotation") props.rotation = value;
        if (key == "scale") {
            if (v.size() == 2) value.z = 1;  // a flat scale leaves depth alone
            props.scale = value;
        }
        return true;
    }
    known = false;
    return true;
}

bool ContentLoader::Reader::ReadFields(const Json& j, const std::string& p, const KindInfo& kind,
                                       bool kindKey, PlanComponent& out) {
    bool ok = true;
    out.kind = &kind;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::string fp = JsonPointer(p, key);
        if (kindKey && key == "kind") continue;
        if (key == "enabled") {
            if (!kind.IsBehaviour()) {
                Error(fp, kind.name + " is not a behaviour and has no enabled flag");
                ok = false;
                continue;
            }
            auto b = BoolCodec::Read(*it, *this, fp);
            if (b)
                out.enabled = (*b)(nullptr);
            else
                ok = false;
            continue;
        }
        const FieldInfo* f = kind.FindField(key);
        if (!f) {
            Error(fp, "unknown field \"" + key + "\" of " + kind.name);
            ok = false;
            continue;
        }
        auto apply = f->read(*it, *this, fp);
        if (apply)
            out.fields.push_back(std::move(*apply));
        else
            ok = false;
    }
    return ok;
}

bool ContentLoader::Reader::ReadComponent(const Json& j, const std::string& p, PlanComponent& out) {
    if (!j.is_object()) {
        Expected(p, "a component {\"kind\": name, ...}", j);
        return false;
    }
    auto k = j.find("kind");
    if (k == j.end()) {
        Error(p, "missing \"kind\"");
        return false;
    }
    if (!k->is_string()) {
        Expected(JsonPointer(p, "kind"), "a component kind name", *k);
        return false;
    }
    const KindInfo* kind = ContentRegistry::Instance().FindKind(k->get_ref<const std::string&>());
    if (!kind) {
        Error(JsonPointer(p, "kind"), "unknown component kind " + DescribeJson(*k));
        return false;
    }
    return ReadFields(j, p, *kind, true, out);
}

bool ContentLoader::Reader::ReadPatch(const Json& j, const std::string& p, const SceneObject& templ,
                                      const std::string& path, PlanPatch& out) {
    out.path = path;
    SceneObject* target = FindPath(const_cast<SceneObject*>(&templ), SplitPath(path), 0);
    if (!target) {
        Error(p, "no object at path \"" + path + "\" in template \"" + templ.name + "\"");
        return false;
    }
    if (!j.is_object()) {
        Expected(p, "an object of changes", j);
        return false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string kp = JsonPointer(p, it.key());
        bool known = false;
        if (!ReadProp(it.key(), *it, kp, out.props, known)) ok = false;
        if (known) continue;
        size_t index = 0;
        const Component* found = nullptr;
        for (; index < target->components().size(); ++index)
            if (target->components()[index]->KindName() == it.key()) {
                found = target->components()[index].get();
                break;
            }
        const KindInfo* kind = ContentRegistry::Instance().FindKind(it.key());
        if (!kind) {
            Error(kp, "unknown key or component kind \"" + it.key() + "\"");
            ok = false;
            continue;
        }
        if (!found) {
            Error(kp, "object \"" + path + "\" of template \"" + templ.name + "\" has no " + it.key());
            ok = false;
            continue;
        }
        if (!it->is_object()) {
            Expected(kp, "an object of field values", *it);
            ok = false;
            continue;
        }
        PlanComponent pc;
        if (ReadFields(*it, kp, *kind, false, pc))
            out.components.emplace_back(index, std::move(pc));
        else
            ok = false;
    }
    return ok;
}

bool ContentLoader::Reader::ReadObject(const Json& j, const std::string& p, bool templateRoot,
                                       PlanObject& out) {
    if (!j.is_object()) {
        Expected(p, "an object", j);
        return false;
    }
    bool ok = true;
    if (++objectCount > kMaxObjectsPerFile) {
        if (objectCount == kMaxObjectsPerFile + 1)
            Error(p, "more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file");
        return false;
    }
    if (auto t = j.find("template"); t != j.end()) {
        std::string tp = JsonPointer(p, "template");
        if (templateRoot) {
            Error(tp, "the root of a template file cannot itself be an instance");
            ok = false;
        } else if (!t->is_string()) {
            Expected(tp, "a template name", *t);
            ok = false;
        } else if ((out.templ = Template(t->get_ref<const std::string&>(), tp))) {
            out.name = out.templ->name;
            objectCount += CountTree(*out.templ, kMaxObjectsPerFile);
            if (objectCount > kMaxObjectsPerFile) {
                Error(tp, "more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file");
                return false;
            }
        } else {
            ok = false;
        }
    }
    bool hasName = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::string kp = JsonPointer(p, key);
        bool known = false;
        if (!ReadProp(key, *it, kp, out.props, known)) ok = false;
        if (known || key == "template") continue;
        if (key == "name") {
            if (templateRoot) {
                Error(kp, "a template is named by its file");
                ok = false;
            } else if (!it->is_string() || it->get_ref<const std::string&>().empty() ||
                       it->get_ref<const std::string&>().find('/') != std::string::npos) {
                Expected(kp, "a name without \"/\"", *it);
                ok = false;
            } else {
                out.name = it->get<std::string>();
                hasName = true;
            }
        } else if (key == "components" || key == "children") {
            if (!it->is_array()) {
                Expected(kp, "a list", *it);
                ok = false;
                continue;
            }
            if (it->size() > kMaxListLength) {
                Error(kp, "expected at most " + std::to_string(kMaxListLength) + " entries, got " +
                              std::to_string(it->size()));
                ok = false;
                continue;
            }
            for (size_t i = 0; i < it->size(); ++i) {
                std::string ip = JsonPointer(kp, i);
                // What could be read stays in the plan even after a mistake, so that the path
                // checks see the file as written and report only real mistakes.
                if (key == "components") {
                    PlanComponent pc;
                    if (!ReadComponent((*it)[i], ip, pc)) ok = false;
                    if (pc.kind) out.components.push_back(std::move(pc));
                } else {
                    PlanObject child;
                    if (!ReadObject((*it)[i], ip, false, child)) ok = false;
                    out.children.push_back(std::move(child));
                }
            }
        } else if (key == "overrides") {
            if (!j.contains("template")) {
                Error(kp, "overrides apply only to an instance of a template");
                ok = false;
            } else if (!it->is_object()) {
                Expected(kp, "an object of paths", *it);
                ok = false;
            } else if (out.templ) {
                for (auto o = it->begin(); o != it->end(); ++o) {
                    PlanPatch patch;
                    if (ReadPatch(*o, JsonPointer(kp, o.key()), *out.templ, o.key(), patch))
                        out.patches.push_back(std::move(patch));
                    else
                        ok = false;
                }
            }
        } else {
            Error(kp,
                  "unknown key \"" + key +
                      "\" (an object has name, tag, layer, active, position, rotation, scale, components, "
                      "children, template, overrides)");
            ok = false;
        }
    }
    if (!templateRoot && !hasName && !j.contains("template") && !j.contains("name")) {
        Error(p, "missing \"name\"");
        ok = false;
    }
    return ok;
}

// ---- building ---------------------------------------------------------------------------------

namespace {

class Builder final : public BuildContext {
public:
    Builder(World& w, bool templateFile) : world_(w), templateFile_(templateFile) {}

    SceneObject* ObjectAt(std::string_view path) const override {
        auto parts = SplitPath(path);
        if (templateFile_) return roots_.empty() ? nullptr : FindPath(roots_.front(), parts, 0);
        if (parts.empty()) return nullptr;
        for (SceneObject* r : roots_)
            if (r->name == parts[0]) return FindPath(r, parts, 1);
        return nullptr;
    }

    SceneObject* Build(const PlanObject& plan, SceneObject* parent, const std::string* templateName) {
        SceneObject* obj;
        if (plan.templ) {
            obj = world_.Instantiate(*plan.templ, parent);
            obj->name = plan.name;
        } else if (templateName) {
            obj = world_.CreateTemplate(*templateName);
        } else {
            obj = world_.CreateObject(plan.name, parent);
        }
        if (!parent) roots_.push_back(obj);
        Apply(*obj, plan.props);
        for (const PlanComponent& pc : plan.components) {
            std::unique_ptr<Component> c = pc.kind->make();
            if (pc.enabled)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->SetEnabled(*pc.enabled);
            Component* raw = obj->Attach(std::move(c));
            fields_.emplace_back(raw, &pc);
        }
        for (const PlanPatch& patch : plan.patches)
            patches_.emplace_back(obj, &patch);
        for (const PlanObject& ch : plan.children)
            Build(ch, obj, nullptr);
        return obj;
    }

    // Field values go in once every object exists, so that references can reach any of them.
    void Finish() {
        for (auto& [c, pc] : fields_)
            for (auto& f : pc->fields)
                f(*c, this);
        for (auto& [obj, patch] : patches_) {
            SceneObject* target = FindPath(obj, SplitPath(patch->path), 0);
            if (!target) continue;  // checked while reading
            Apply(*target, patch->props);
            for (auto& [index, pc] : patch->components) {
                if (index >= target->components().size()) continue;
                Component& c = *target->components()[index];
                if (pc.enabled)
                    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->SetEnabled(*pc.enabled);
                for (auto& f : pc.fields)
                    f(c, this);
            }
        }
    }

private:
    static void Apply(SceneObject& o, const ObjectProps& p) {
        if (p.tag) o.tag = *p.tag;
        if (p.layer) o.layer = *p.layer;
        if (p.position) o.localPosition = *p.position;
        if (p.rotation) o.SetLocalEulerAngles(*p.rotation);
        if (p.scale) o.localScale = *p.scale;
        if (p.active) o.SetActive(*p.active);
    }

    World& world_;
    bool templateFile_;
    std::vector<SceneObject*> roots_;
    std::vector<std::pair<Component*, const PlanComponent*>> fields_;
    std::vector<std::pair<SceneObject*, const PlanPatch*>> patches_;
};

}  // namespace

// ---- the loader -------------------------------------------------------------------------------

ContentLoader::ContentLoader(std::filesystem::path directory) : dir_(std::move(directory)) {
    std::filesystem::path norm = dir_.lexically_normal();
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
    world.time().targetFrameRate = settings_.targetFrameRate;
}

bool ContentLoader::LoadLibraries() {
    bool clean = true;
    for (const LibraryInfo& lib : ContentRegistry::Instance().libraries()) {
        std::vector<std::string> errs = lib.load(dir_, displayRoot_);
        clean = clean && errs.empty();
        Report(std::move(errs));
    }
    return clean;
}

// ---- settings ---------------------------------------------------------------------------------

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
    ContentSettings s;
    if (!doc.is_object()) {
        r.Expected("", "an object", doc);
        Report(r.TakeErrors());
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        std::string p = JsonPointer("", it.key());
        const Json& v = *it;
        if (it.key() == "layers") {
            if (!v.is_array() || v.size() > static_cast<size_t>(Layers::kCount)) {
                r.Expected(p, "a list of at most 32 layer names", v);
                continue;
            }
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
            if (!v.is_array() || v.size() > kMaxListLength) {
                r.Expected(p, "a list of tag names", v);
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
                    if (n != "Untagged") r.Error(ip, "tag " + DescribeJson(v[i]) + " named twice");
                    continue;
                }
                s.tags.push_back(n);
            }
        } else if (it.key() == "referenceResolution") {
            bool good = v.is_array() && v.size() == 2;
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
    Layers::SetNames(settings_.layers);
    return true;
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
    if (!build) return true;
    World::Batch batch(world);
    Builder b(world, false);
    for (const PlanObject& o : plan.roots)
        b.Build(o, nullptr, nullptr);
    b.Finish();
    return true;
}

SceneObject* ContentLoader::LoadTemplate(World& world, std::string_view name) {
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
    if (!text && failed_.count(key)) return nullptr;
    std::vector<std::string> errs;
    auto doc = text ? ParseJson(*text, display, errs)
                    : ReadJsonFile(dir_ / "templates" / (std::string(name) + ".json"), display, errs);
    if (!doc) {
        failed_.insert(key);
        Report(std::move(errs));
        return nullptr;
    }
    loading_.push_back(key);
    Reader r(*this, &world, display, true);
    Plan plan;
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
    Builder b(world, true);
    std::string n(name);
    SceneObject* root = b.Build(plan.roots.front(), nullptr, &n);
    b.Finish();
    return root;
}

const SceneObject* ContentLoader::TemplateFor(World& world, std::string_view name, const std::string& pointer,
                                              Reader& from) {
    std::string key = "templates/" + std::string(name);
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
        from.Error(pointer,
                   "template \"" + std::string(name) + "\" refers back to itself (" + Chain(key) + ")");
        return nullptr;
    }
    if (SceneObject* t = world.FindTemplate(name)) return t;
    std::error_code ec;
    if (!ValidName(name) ||
        !std::filesystem::is_regular_file(dir_ / "templates" / (std::string(name) + ".json"), ec)) {
        from.Error(pointer, "unknown template " + DescribeJson(Json(std::string(name))));
        return nullptr;
    }
    if (loading_.size() >= kMaxNesting) {
        from.Error(pointer, "templates and assets nested more than " + std::to_string(kMaxNesting) + " deep");
        return nullptr;
    }
    SceneObject* t = ReadTemplate(world, name, nullptr);
    if (!t) from.Error(pointer, "template \"" + std::string(name) + "\" failed to load");
    return t;
}

// ---- assets -----------------------------------------------------------------------------------

std::shared_ptr<const void> ContentLoader::LoadAsset(const AssetKindInfo& kind, std::string_view name) {
    return AssetFor(kind, name, "", nullptr);
}

std::shared_ptr<const void> ContentLoader::AssetFor(const AssetKindInfo& kind, std::string_view name,
                                                    const std::string& pointer, Reader* from) {
    std::string key = kind.folder + "/" + std::string(name);
    auto fail = [&](std::string msg) -> std::shared_ptr<const void> {
        if (from)
            from->Error(pointer, std::move(msg));
        else
            Report({Display(kind.folder, name) + ": " + msg});
        return nullptr;
    };
    for (auto& a : assets_)
        if (a.key == key) return a.value;
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end())
        return fail(kind.name + " \"" + std::string(name) + "\" refers back to itself (" + Chain(key) + ")");
    std::error_code ec;
    std::filesystem::path file = dir_ / kind.folder / (std::string(name) + ".json");
    if (!ValidName(name) || !std::filesystem::is_regular_file(file, ec))
        return fail("unknown " + kind.name + " " + DescribeJson(Json(std::string(name))));
    if (failed_.count(key)) return fail(kind.name + " \"" + std::string(name) + "\" failed to load");
    if (loading_.size() >= kMaxNesting)
        return fail("templates and assets nested more than " + std::to_string(kMaxNesting) + " deep");

    std::string display = Display(kind.folder, name);
    std::vector<std::string> errs;
    auto doc = ReadJsonFile(file, display, errs);
    std::shared_ptr<const void> value;
    if (doc) {
        loading_.push_back(key);
        Reader r(*this, nullptr, display, false);
        r.SetAssetName(std::string(name));
        value = kind.load(*doc, r);
        loading_.pop_back();
        // A loader that reports a mistake has failed, whatever it returned.
        if (!value && !r.failed()) r.FileError("could not be loaded as a " + kind.name);
        if (r.failed()) value = nullptr;
        errs = r.TakeErrors();
    }
    if (!value) {
        failed_.insert(key);
        Report(std::move(errs));
        if (from) from->Error(pointer, kind.name + " \"" + std::string(name) + "\" failed to load");
        return nullptr;
    }
    assets_.push_back({key, value});
    return value;
}

// ---- checking a whole directory ---------------------------------------------------------------

std::vector<std::string> CheckContent(const std::filesystem::path& directory) {
    std::vector<std::string> out = ContentRegistry::Instance().problems();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) {
        out.push_back(directory.string() + ": not a content directory");
        return out;
    }
    World world;
    ContentLoader loader(directory);
    loader.SetLogErrors(false);
    loader.LoadSettings();
    loader.LoadLibraries();

    auto listJson = [&](const fs::path& folder, const std::string& label, std::vector<std::string>& names) {
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        if (ec) out.push_back(label + ": cannot be read: " + ec.message());
        std::sort(entries.begin(), entries.end());
        for (auto& e : entries) {
            std::string file = e.filename().string();
            // Notes for the people who write content may sit beside it.
            if (file.empty() || file[0] == '.' || e.extension() == ".md") continue;
            if (e.extension() != ".json" || !fs::is_regular_file(e, ec))
                out.push_back(label + "/" + file + ": not a content file (expected NAME.json)");
            else
                names.push_back(e.stem().string());
        }
    };

    std::vector<fs::path> top;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        top.push_back(it->path());
    std::sort(top.begin(), top.end());
    std::string root = loader.Display("", "x");
    root = root.substr(0, root.size() - std::string("/x.json").size());
    for (auto& e : top) {
        std::string f = e.filename().string();
        if (f.empty() || f[0] == '.' || f == "settings.json" || e.extension() == ".md") continue;
        if (ContentRegistry::Instance().IsLibraryFolder(f) && fs::is_directory(e, ec)) continue;
        std::vector<std::string> names;
        if (f == "scenes" && fs::is_directory(e, ec)) {
            listJson(e, root + "/scenes", names);
            for (auto& n : names)
                loader.CheckScene(world, n);
        } else if (f == "templates" && fs::is_directory(e, ec)) {
            listJson(e, root + "/templates", names);
            for (auto& n : names)
                loader.LoadTemplate(world, n);
        } else if (const AssetKindInfo* kind = ContentRegistry::Instance().FindAssetFolder(f);
                   kind && fs::is_directory(e, ec)) {
            listJson(e, root + "/" + f, names);
            for (auto& n : names)
                loader.LoadAsset(*kind, n);
        } else {
            out.push_back(
                root + "/" + f +
                ": unknown content (expected settings.json, scenes/, templates/ or an asset folder)");
        }
    }
    // A file reached through another one reports its errors once, where they are.
    for (auto& e : loader.errors())
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    return out;
}

}  // namespace dm
