/*
 * Collects every hit of a ray or circle cast for PhysicsScene2D, and forwards the free functions
 * of Physics2D to the scene of the current world. A ray is handled as a circle of radius 0, so
 * both kinds share one path: Refresh, then MakeCast, then AllHits, which leaves its sorted finds
 * in scratch_ for ToHit to convert. scratch_ belongs to the scene and is overwritten by the next
 * all-hits query.
 */
#include "platform/physics/Physics2D.h"

#include "platform/physics/PhysicsLocal.h"

namespace dm {

int PhysicsScene2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                               std::span<RaycastHit2D> results) {
    return CircleCastAll(origin, 0, direction, distance, layerMask, results);
}

int PhysicsScene2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                  LayerMaskBits layerMask, std::span<RaycastHit2D> results) {
    // Has to come before MakeCast, which turns the cast away while cols_ is 0, and before AllHits,
    // which reads the grid's cells.
    Refresh();
    Cast c;
    if (!MakeCast(origin, radius, direction, distance, layerMask, c)) return 0;
    AllHits(c);
    // scratch_ is sorted nearest first, so cutting it short drops the farthest: 5 hits with room
    // for 3 write the nearest 3 and return 3. A full span therefore does not tell whether there
    // were more.
    size_t n = std::min(scratch_.size(), results.size());
    for (size_t i = 0; i < n; ++i)
        results[i] = ToHit(scratch_[i]);
    return static_cast<int>(n);
}

void PhysicsScene2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                                std::vector<RaycastHit2D>& results) {
    CircleCastAll(origin, 0, direction, distance, layerMask, results);
}

void PhysicsScene2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                   LayerMaskBits layerMask, std::vector<RaycastHit2D>& results) {
    // Done before MakeCast can turn the cast away, so that a refused cast leaves an empty vector
    // and not the hits of an earlier one.
    results.clear();
    Refresh();
    Cast c;
    if (!MakeCast(origin, radius, direction, distance, layerMask, c)) return;
    AllHits(c);
    for (const Candidate& cand : scratch_)
        results.push_back(ToHit(cand));
}

// ---- the facade -------------------------------------------------------------------------------

namespace Physics2D {

namespace {
// Asked anew on each call, so the facade follows a change of the current world. Callers must test
// for null.
PhysicsScene2D* Scene() {
    World* w = World::Current();
    return w ? &w->Service<PhysicsScene2D>() : nullptr;
}
}  // namespace

RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask) {
    PhysicsScene2D* s = Scene();
    return s ? s->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}
RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask) {
    PhysicsScene2D* s = Scene();
    return s ? s->CircleCast(origin, radius, direction, distance, layerMask) : RaycastHit2D{};
}
int RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
               std::span<RaycastHit2D> results) {
    PhysicsScene2D* s = Scene();
    return s ? s->RaycastAll(origin, direction, distance, layerMask, results) : 0;
}
int CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask,
                  std::span<RaycastHit2D> results) {
    PhysicsScene2D* s = Scene();
    return s ? s->CircleCastAll(origin, radius, direction, distance, layerMask, results) : 0;
}
void RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                std::vector<RaycastHit2D>& results) {
    // The scene's own clear does not run when there is no current world, and old hits would then
    // pass for new ones.
    results.clear();
    if (PhysicsScene2D* s = Scene()) s->RaycastAll(origin, direction, distance, layerMask, results);
}
void CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask,
                   std::vector<RaycastHit2D>& results) {
    results.clear();
    if (PhysicsScene2D* s = Scene())
        s->CircleCastAll(origin, radius, direction, distance, layerMask, results);
}
void SyncTransforms() {
    if (PhysicsScene2D* s = Scene()) s->SyncTransforms();
}

}  // namespace Physics2D

}  // namespace dm
