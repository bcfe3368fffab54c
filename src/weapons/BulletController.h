#pragma once
// A pooled bullet: it flies straight along its own negative x axis, looks ahead with three parallel
// rays each frame, and on the first contact hurts what it touched, may leave an explosion, and goes
// back to its pool. Which side it hurts is only its layer mask; its reach is its speed over 5 s.

#include "core/ITakeDamage.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/Object.h"

namespace dm {

class BulletController : public Behaviour {
    DM_KIND(BulletController)
public:
    static constexpr float Const_defaultTimeALive = 5;

    bool canGenExplosion = false;
    Ref<SceneObject> templatesFxExplosion;  // template
    LayerMaskBits layerInteract = 0;
    int damage = 0;  // hero guns write theirs before every shot; turret bullets keep this
    float speed = 2;
    float widthBullet = 4;  // each ray is speed x frame time x widthBullet long
    Runtime<RaycastHit2D> raycastHit1, raycastHit2, raycastHit3;  // centre, upper, lower
    Runtime<RoutineId> routineDeactive;
    Runtime<RoutineId> routineMove;

    static void Describe(auto& kind) {
        kind.Field("canGenExplosion", &BulletController::canGenExplosion)
            .Template("templatesFxExplosion", &BulletController::templatesFxExplosion)
            .Mask("layerInteract", &BulletController::layerInteract)
            .Field("damage", &BulletController::damage)
            .Field("speed", &BulletController::speed)
            .Field("widthBullet", &BulletController::widthBullet);
    }

    // Hurts target (if any) and returns the bullet to its pool.
    void ActionBulletHit(ITakeDamage* target, Vec3 postionGetDamage);
    void ActionExplosion();

    void OnEnable() override;

private:
    Routine StartMove();
    Routine WaitForDeactive(float timeAlive);
};

}  // namespace dm
