#include "weapons/GunWeaponController.h"

#include "core/AudioManager.h"
#include "weapons/BulletController.h"
#include "weapons/FrameBulletController.h"
#include "world/SmartPool.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {

void GunWeaponController::PlayShotSound() const {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    switch (nameWp) {
        case NameWeapon::MELEE1:
            audio->BasketStick();
            break;
        case NameWeapon::MELEE2:
        case NameWeapon::MELEE3:
            break;
        // The gun sounds are kept in the order of the guns, from the pistol on.
        default:
            audio->PlayGunSound(static_cast<int>(nameWp) - static_cast<int>(NameWeapon::PISTOL));
            break;
    }
}

void GunWeaponController::ProcessAttack() {
    PlayShotSound();
    StartRoutine(WaitForSpawnEffect());
    if (nameWp == NameWeapon::FIRE) {
        if (ParticleSystem* fx = fx_Shot.get())
            if (auto* flame = fx->object().GetComponent<FrameBulletController>()) flame->Fire();
        return;
    }
    SceneObject* muzzle = spawnPoint.get();
    SceneObject* bullet = bulletTemplate.get();
    if (!muzzle || !bullet) return;
    // The damage is in place before the bullet's first look ahead, which runs as it is switched on.
    const int damage = defaultConfig.damage;
    SceneObject* shot =
        SmartPool::Spawn(bullet, muzzle->position(), muzzle->rotation(), [damage](SceneObject& b) {
            if (auto* bc = b.GetComponent<BulletController>()) bc->damage = damage;
        });
    if (!shot) return;
    if (auto* sorting = shot->GetComponent<SortingLayerBaseOnYAxis>())
        sorting->Initial(object().root().position().y, TypeSorting::Initial);
}

Routine GunWeaponController::WaitForSpawnEffect() {
    co_await WaitSeconds(0.02);
    ParticleSystem* fx = fx_Shot.get();
    if (!fx) co_return;
    fx->Play();
    // The hero faces left at 0 degrees and right at 180.
    const bool facingRight = object().root().eulerAngles().y > 1;
    fx->object().localScale = facingRight ? Vec3{-1, 1, 1} : Vec3{1, 1, 1};
}

}  // namespace dm
