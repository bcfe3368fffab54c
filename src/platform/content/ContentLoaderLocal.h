#pragma once
// The content loader's insides, shared by its files: a file is read into a plan and checked whole
// (ContentReader.cpp), then built into the world (ContentBuilder.cpp). Not for use outside the loader.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/ContentLoader.h"

namespace dm {

constexpr size_t kMaxErrorsPerFile = 100;
constexpr size_t kMaxObjectsPerFile = 100000;  // counting every object its instances copy
constexpr size_t kMaxNesting = 16;             // templates and assets loading one another

// Names become file names, so they stay plain: no folders, no leading dot.
bool ValidName(std::string_view n);
// Splits "A/B/C"; "" and "." are the starting object itself.
std::vector<std::string_view> SplitPath(std::string_view path);
SceneObject* FindPath(SceneObject* from, const std::vector<std::string_view>& parts, size_t first);
// Objects in a tree, counted without recursion and no further than the limit.
size_t CountTree(const SceneObject& root, size_t limit);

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

// ---- building ---------------------------------------------------------------------------------

// Builds a checked plan into the world.
class ContentBuilder final : public BuildContext {
public:
    ContentBuilder(World& w, bool templateFile) : world_(w), templateFile_(templateFile) {}

    SceneObject* ObjectAt(std::string_view path) const override;
    SceneObject* Build(const PlanObject& plan, SceneObject* parent, const std::string* templateName);
    // Field values go in once every object exists, so that references can reach any of them.
    void Finish();

private:
    static void Apply(SceneObject& o, const ObjectProps& p);

    World& world_;
    bool templateFile_;
    std::vector<SceneObject*> roots_;
    std::vector<std::pair<Component*, const PlanComponent*>> fields_;
    std::vector<std::pair<SceneObject*, const PlanPatch*>> patches_;
};

}  // namespace dm
