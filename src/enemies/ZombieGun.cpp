#include "enemies/ZombieGun.h"

#include "core/TagManagers.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {

void ZombieGun::FindTarget() {
    targetTransform = world().FindWithTag(TagManagers::PlayerTag);
}

void ZombieGun::OnEnable() {
    if (!targetTransform) FindTarget();
    StartRoutine(Shooting());
}

Routine ZombieGun::Shooting() {
    // Kept to the clock, so that late frames do not push every later shot back. A wait lasts at
    // least a frame, so a timeToShoot of 0 or less fires once a frame at most.
    const double every = static_cast<double>(timeToShoot);
    double next = world().time().time + every;
    for (;;) {
        co_await WaitSeconds(next - world().time().time);
        GunProcessAttack();
        next += every;
        if (next < world().time().time) next = world().time().time;
    }
}

void ZombieGun::Update() {
    // Found once; a turret that found no hero looks again until one comes.
    if (!targetTransform) FindTarget();
    SceneObject* target = targetTransform.get();
    if (!target) return;
    const bool rightOfTarget = object().position().x > target->position().x;
    object().SetEulerAngles(rightOfTarget ? Vec3{0, 0, 0} : Vec3{0, 180, 0});
}

void ZombieGun::GunProcessAttack() {
    SceneObject* bullet = bulletTemplate.get();
    SceneObject* muzzle = spawnPoint.get();
    if (!bullet || !muzzle) return;
    SceneObject* shot = SmartPool::Spawn(bullet, muzzle->position(), muzzle->rotation());
    if (!shot) return;
    if (auto* sorting = shot->GetComponent<SortingLayerBaseOnYAxis>())
        sorting->Initial(object().root().position().y, TypeSorting::Initial);
}

}  // namespace dm
