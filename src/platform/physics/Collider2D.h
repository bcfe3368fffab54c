#pragma once
// 2D colliders: axis-aligned boxes and circles that the physics queries and trigger contacts see.
// A collider takes part while it is enabled and its object is active; it sits on its object's layer.
// Size, offset and radius are in the object's local units: the object's scale (mirroring included)
// and its rotation apply to them, and a box stays axis-aligned in the world whatever the rotation.

#include "platform/base/Math.h"
#include "platform/scene/Object.h"

namespace dm {

class PhysicsScene2D;

enum class ColliderShape2D : uint8_t { Box, Circle };

// World-space geometry of a collider: its bounds, and for a circle its centre and radius.
struct ColliderGeometry2D {
    Vec2 min, max;
    Vec2 center;
    float radius = 0;
    bool operator==(const ColliderGeometry2D&) const = default;
};

class Collider2D : public Behaviour {
public:
    ~Collider2D() override;

    bool isTrigger = false;
    Vec2 offset;

    // The fields every collider kind has.
    static void Describe(auto& kind) {
        kind.Field("offset", &Collider2D::offset).Field("isTrigger", &Collider2D::isTrigger);
    }

    virtual ColliderShape2D shape() const = 0;
    // Where the collider is now, from its object's current transform.
    virtual ColliderGeometry2D ComputeGeometry() const = 0;

    // Makes queries see this collider where its object is now, without waiting for the world's
    // next refresh. For movers that want queries later in the same frame to see their new place.
    void SyncTransform();

protected:
    void JoinServices() final;
    void LeaveServices() final;

private:
    friend class PhysicsScene2D;
    Runtime<PhysicsScene2D*> scene_;
    Runtime<int, -1> proxy_;  // index in the scene's collider list while registered
};

class BoxCollider2D final : public Collider2D {
    DM_KIND(BoxCollider2D)
public:
    Vec2 size{1, 1};

    static void Describe(auto& kind) {
        kind.Field("size", &BoxCollider2D::size);
        Collider2D::Describe(kind);
    }

    ColliderShape2D shape() const override { return ColliderShape2D::Box; }
    ColliderGeometry2D ComputeGeometry() const override;
};

class CircleCollider2D final : public Collider2D {
    DM_KIND(CircleCollider2D)
public:
    float radius = 0.5f;

    static void Describe(auto& kind) {
        kind.Field("radius", &CircleCollider2D::radius);
        Collider2D::Describe(kind);
    }

    ColliderShape2D shape() const override { return ColliderShape2D::Circle; }
    ColliderGeometry2D ComputeGeometry() const override;
};

}  // namespace dm
