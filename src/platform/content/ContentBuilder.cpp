/*
 * Turns a checked plan into live objects in two passes. Build creates the object tree from the top
 * down and queues field values and template overrides; Finish then works through the queues, so a
 * field can refer to an object built after its own. The queues hold pointers into the plan, so the
 * plan must stay alive and unmoved until Finish returns.
 */
#include "platform/content/ContentLoaderLocal.h"
#include "platform/scene/World.h"

namespace dm {

SceneObject* ContentBuilder::ObjectAt(std::string_view path) const {
    auto parts = SplitPath(path);
    if (templateFile_) return roots_.empty() ? nullptr : FindPath(roots_.front(), parts, 0);
    if (parts.empty()) return nullptr;
    // With two roots of the same name the first one decides: its result is returned, even null,
    // without trying the second. The reader's Resolve picks its root the same way.
    for (SceneObject* r : roots_)
        if (r->name == parts[0]) return FindPath(r, parts, 1);
    return nullptr;
}

SceneObject* ContentBuilder::Build(const PlanObject& plan, SceneObject* parent,
                                   const std::string* templateName) {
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
        // Only a Behaviour has an enabled flag to set; for other components the value is ignored.
        // It is set before Attach, so the object receives the component already in its planned
        // state.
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

void ContentBuilder::Finish() {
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

void ContentBuilder::Apply(SceneObject& o, const ObjectProps& p) {
    // An unset property leaves the object's value alone, so an instance keeps whatever its
    // template gave it.
    if (p.tag) o.tag = *p.tag;
    if (p.layer) o.layer = *p.layer;
    if (p.position) o.localPosition = *p.position;
    if (p.rotation) o.SetLocalEulerAngles(*p.rotation);
    if (p.scale) o.localScale = *p.scale;
    if (p.active) o.SetActive(*p.active);
}

}  // namespace dm
