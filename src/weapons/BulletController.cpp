/*
 * Moves a pooled bullet by coroutine and ends its flight by a hit or a time limit. Enabling the
 * object starts both routines, so each spawn from the pool gets a fresh flight. The move routine
 * casts its rays before each step; contact passes damage to the receiver, despawns the bullet and
 * may spawn an explosion.
 */
#include "weapons/BulletController.h"

#include "platform/scene/World.h"
#include "world/SmartPool.h"

namespace dm {

void BulletController::OnEnable() {
    routineDeactive = StartRoutine(WaitForDeactive(Const_defaultTimeALive));
    // Its first step runs now, inside the spawn: a target at the muzzle is hit this frame.
    routineMove = StartRoutine(StartMove());
}

Routine BulletController::StartMove() {
    PhysicsScene2D& physics = world().Service<PhysicsScene2D>();
    for (;;) {
        const float dt = world().time().deltaTime;
        const Vec3 p = object().position();
        const Vec2 d = (object().rotation() * Vec3{-1, 0, 0}).xy();
        // With speed 2, widthBullet 4 and a 0.02 s frame, the rays reach 0.16 while the bullet
        // moves 0.04. A widthBullet below 1 would leave gaps between frames.
        const float reach = speed * dt * widthBullet;
        // A paused frame has no length to look along; a ray of length 0 would be an overlap test.
        if (reach > 0) {
            raycastHit1 = physics.Raycast({p.x, p.y}, d, reach, layerInteract);
            raycastHit2 = physics.Raycast({p.x, p.y + 0.5f}, d, reach, layerInteract);
            raycastHit3 = physics.Raycast({p.x, p.y - 0.5f}, d, reach, layerInteract);
        } else {
            raycastHit1 = RaycastHit2D{};
            raycastHit2 = RaycastHit2D{};
            raycastHit3 = RaycastHit2D{};
        }
        // The centre ray takes precedence, then the upper, then the lower, even if a later one hit
        // something nearer.
        const RaycastHit2D* hit = raycastHit1   ? &raycastHit1
                                  : raycastHit2 ? &raycastHit2
                                  : raycastHit3 ? &raycastHit3
                                                : nullptr;
        if (hit) {
            SceneObject* target = hit->object();
            // Something without a damage receiver still stops the bullet; it just takes no damage.
            ActionBulletHit(target ? FindDamageReceiver(*target) : nullptr, {hit->point.x, hit->point.y, 0});
            if (canGenExplosion) ActionExplosion();
            co_return;
        }
        object().SetPosition(p + Vec3{d.x, d.y, 0} * (speed * dt));
        co_await EndOfFrame();
    }
}

Routine BulletController::WaitForDeactive(float timeAlive) {
    co_await WaitSeconds(static_cast<double>(timeAlive));
    SmartPool::Despawn(&object());
}

void BulletController::ActionBulletHit(ITakeDamage* target, Vec3 postionGetDamage) {
    if (target) target->GetDamage(damage, postionGetDamage);
    SmartPool::Despawn(&object());
}

// The effect appears where the bullet is, not at the contact point, and keeps its template's
// rotation. Without a template nothing is spawned.
void BulletController::ActionExplosion() {
    SceneObject* fx = templatesFxExplosion.get();
    if (!fx) return;
    SmartPool::Spawn(fx, object().position(), fx->rotation());
}

}  // namespace dm
