#pragma once
// Weak references to objects and components. Every object and component owns a slot in one
// process-wide table; a handle names a slot and the generation it expects, so a handle to
// something destroyed (its slot released, generation bumped) reads as none instead of dangling.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/scene/Runtime.h"

namespace dm {

struct Handle {
    // Index 0 is never allocated so that a default handle is none.
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const Handle&) const = default;
};

class Entity;

class EntityTable {
public:
    static Handle Allocate(Entity* e);
    static void Bind(Handle h, Entity* e);  // fills a slot reserved with Allocate(nullptr)
    static void Release(Handle h);
    static Entity* Get(Handle h) {
        auto& s = Slots();
        if (h.index == 0 || h.index >= s.size()) return nullptr;
        const Slot& slot = s[h.index];
        return slot.generation == h.generation ? slot.entity : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Entity* entity = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
        bool used = false;
    };
    static std::vector<Slot>& Slots();
};

// Base of everything a handle can name. A copy is something new: the world gives it its identity.
class Entity {
public:
    virtual ~Entity() = default;
    Handle handle() const { return handle_; }

private:
    friend class World;
    friend class SceneObject;
    Runtime<Handle> handle_;
};

// While a tree is being cloned, handles into the original are redirected to the copy: a reference
// copied or assigned in a component's copy points into the new tree, however the copy was written.
class CloneRemap {
public:
    static Handle Map(Handle h) {
        if (!active_ || !h) return h;
        for (const auto& [from, to] : *active_)
            if (from == h) return to;
        return h;
    }

private:
    friend class World;
    static inline const std::vector<std::pair<Handle, Handle>>* active_ = nullptr;
};

// A weak reference to an object or component of kind T.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : h_(CloneRemap::Map(p ? p->handle() : Handle{})) {}  // NOLINT: implicit like a pointer
    Ref(const Ref& o) : h_(CloneRemap::Map(o.h_)) {}
    Ref& operator=(const Ref& o) {
        h_ = CloneRemap::Map(o.h_);
        return *this;
    }
    Ref& operator=(T* p) {
        h_ = CloneRemap::Map(p ? p->handle() : Handle{});
        return *this;
    }
    T* get() const { return static_cast<T*>(EntityTable::Get(h_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    Handle handle() const { return h_; }
    void reset() { h_ = {}; }

private:
    Handle h_;
};

}  // namespace dm
