#pragma once
// Scene objects, components and behaviours.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Tags.h"

namespace dm {

class World;
class SceneObject;
class Collider2D;

// Declares a component kind's name and how it is copied when its object is cloned.
#define DM_KIND(Type)                                         \
public:                                                       \
    static constexpr std::string_view kKindName = #Type;      \
    std::string_view KindName() const override {              \
        return kKindName;                                     \
    }                                                         \
    std::unique_ptr<::dm::Component> Clone() const override { \
        return std::make_unique<Type>(*this);                 \
    }                                                         \
                                                              \
private:

// Copied by the compiler's copy constructor when its object is cloned; see Runtime.h for what a
// copy of each member gets.
class Component : public Entity {
public:
    virtual std::string_view KindName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;

    SceneObject& object() const {
        SceneObject* o = object_;
        return *o;
    }
    World& world() const;

protected:
    Runtime<SceneObject*> object_;

private:
    friend class World;
    friend class SceneObject;
};

// A component with an enabled flag that receives the engine's hooks, in this order:
// Awake (once, when its object is first active), OnEnable, Start (before its first Update),
// Update, LateUpdate, OnDisable, OnDestroy; plus trigger contacts and particle collisions.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const { return live_; }

    // Timed routines and repeating calls, stopped when this behaviour is disabled.
    RoutineId StartRoutine(Routine r);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    void InvokeRepeating(std::function<void()> fn, float delay, float interval);
    void Invoke(std::function<void()> fn, float delay);
    void CancelInvoke();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnParticleCollision(SceneObject& /*other*/) {}

protected:
    // How engine components join the world services that keep pointers to them (renderers, cameras,
    // particle systems, colliders, animators): in these two, which they mark final. The world calls
    // JoinServices just before OnEnable and LeaveServices just before OnDisable, so a subclass that
    // overrides OnEnable or OnDisable without calling the base can neither stay out of its service
    // nor leave a pointer behind in it. Game behaviours use OnEnable and OnDisable and leave these be.
    virtual void JoinServices() {}
    virtual void LeaveServices() {}

private:
    friend class World;
    bool enabled_ = true;
    Runtime<bool> awakened_;
    Runtime<bool> live_;  // active in hierarchy and enabled, OnEnable delivered
    Runtime<bool> started_;
    Runtime<bool> listed_;       // in the world's tick list
    Runtime<bool> startQueued_;  // in the world's first-tick list
};

// An object's tag. It reads and compares like the tag's name; setting it keeps the world's index of
// tagged objects up to date, so that finding objects by tag does not look at every object.
class ObjectTag {
public:
    ObjectTag(const ObjectTag&) = delete;
    ObjectTag& operator=(const ObjectTag& o) { return *this = std::string_view(o.str()); }
    ObjectTag& operator=(std::string_view name);
    const std::string& str() const { return Tags::Name(id_); }
    operator std::string_view() const { return str(); }  // NOLINT: reads like the name
    bool operator==(std::string_view name) const { return str() == name; }
    int id() const { return id_; }

private:
    friend class SceneObject;
    explicit ObjectTag(SceneObject& owner) : owner_(owner) {}
    SceneObject& owner_;
    int id_ = Tags::kUntagged;
};

class SceneObject final : public Entity {
public:
    ~SceneObject() override;

    std::string name;
    ObjectTag tag{*this};
    int layer = 0;

    World& world() const { return *world_; }

    // Active state.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool isTemplate() const { return template_; }
    // Destroy was called; the object goes at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    // Transform, local to the parent.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};
    Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { localRotation = Quat::Euler(e); }

    // Transform in the world.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    Vec3 lossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    SceneObject& root();
    const std::vector<SceneObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Room for n children, so that taking them in later allocates nothing (pools keep their free instances).
    void ReserveChildren(size_t n) { children_.reserve(n); }
    SceneObject* GetChild(int i) const;
    void SetParent(SceneObject* p, bool worldPositionStays = true);
    bool IsChildOf(const SceneObject& ancestor) const;
    // A descendant by slash-separated path of child names ("Body/Arm"); the empty path is this object.
    SceneObject* FindChild(std::string_view path) const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* Attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        GetComponents(out);
        for (auto* ch : children_)
            ch->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class World;
    friend class Behaviour;
    explicit SceneObject(World& w) : world_(&w) {}

    World* world_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool template_ = false;
    bool persistent_ = false;  // survives scene loads (roots only)
    bool destroyPending_ = false;
    size_t slot_ = 0;  // index in the world's object list
};

}  // namespace dm
