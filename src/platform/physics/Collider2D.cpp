/*
 * Registers colliders with the physics scene and computes their world bounds from the object's
 * transform. Joining stores the scene pointer; after that, proxy_ decides whether leaving,
 * destruction or SyncTransform has anything to tell the scene. Boxes and circles differ only in
 * ComputeGeometry.
 */
#include "platform/physics/Collider2D.h"

#include <cmath>

#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"

namespace dm {

Collider2D::~Collider2D() {
    if (scene_ && proxy_ >= 0) scene_->Remove(*this);
}

void Collider2D::JoinServices() {
    scene_ = &world().Service<PhysicsScene2D>();
    scene_->Add(*this);
}

void Collider2D::LeaveServices() {
    if (scene_ && proxy_ >= 0) scene_->Remove(*this);
}

void Collider2D::SyncTransform() {
    if (scene_ && proxy_ >= 0) scene_->SyncOne(static_cast<uint32_t>(proxy_));
}

ColliderGeometry2D BoxCollider2D::ComputeGeometry() const {
    const SceneObject& o = object();
    if (!o.parent() && o.localRotation == Quat{}) {
        // A root that is not turned, as most movers are: the same box without the turning.
        Vec3 s = o.localScale;
        // Mirroring makes a scale negative; without fabs, min and max would change places. Size 2
        // at scale -3 gives a half width of 3, while the offset below keeps its sign and flips
        // sides.
        float hx = std::fabs(size.x * s.x * 0.5f), hy = std::fabs(size.y * s.y * 0.5f);
        Vec2 c = o.localPosition.xy() + Vec2{s.x * offset.x, s.y * offset.y};
        ColliderGeometry2D g;
        g.center = c;
        g.min = {c.x - hx, c.y - hy};
        g.max = {c.x + hx, c.y + hy};
        return g;
    }
    Vec3 c = o.TransformPoint(Vec3(offset));
    Quat r = o.rotation();
    Vec3 s = o.lossyScale();
    // The half axes as the transform turns them; their extents give the box that stays upright.
    Vec3 ax = r * Vec3{size.x * s.x * 0.5f, 0, 0};
    Vec3 ay = r * Vec3{0, size.y * s.y * 0.5f, 0};
    // A box of 2 by 1 turned 90 degrees has half axes (0, 1) and (-0.5, 0), so the half extents
    // become 0.5 and 1.
    float hx = std::fabs(ax.x) + std::fabs(ay.x);
    float hy = std::fabs(ax.y) + std::fabs(ay.y);
    ColliderGeometry2D g;
    g.center = {c.x, c.y};
    g.min = {c.x - hx, c.y - hy};
    g.max = {c.x + hx, c.y + hy};
    return g;
}

ColliderGeometry2D CircleCollider2D::ComputeGeometry() const {
    const SceneObject& o = object();
    Vec3 c = o.TransformPoint(Vec3(offset));
    Vec3 s = o.lossyScale();
    // A circle stays round under uneven scale and takes the larger one: radius 0.5 at scale (2,
    // -3) gives 1.5.
    float r = std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.y));
    ColliderGeometry2D g;
    g.center = {c.x, c.y};
    g.radius = r;
    g.min = {c.x - r, c.y - r};
    g.max = {c.x + r, c.y + r};
    return g;
}

}  // namespace dm
