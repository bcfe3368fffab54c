#pragma once
// A gun in the hero's hands: each accepted attack plays its shot sound, flashes its muzzle effect and
// launches a bullet from the pool with the gun's damage; the flame thrower lights its flame instead.

#include "platform/particles/Particles.h"
#include "weapons/WeaponController.h"

namespace dm {

class GunWeaponController : public WeaponController {
    DM_KIND(GunWeaponController)
public:
    Ref<SceneObject> spawnPoint;      // the muzzle: bullets start here, turned as it is
    Ref<SceneObject> bulletTemplate;  // template
    Ref<ParticleSystem> fx_Shot;      // muzzle effect; the FIRE gun's is the flame itself

    static void Describe(auto& kind) {
        WeaponController::Describe(kind);
        kind.Field("spawnPoint", &GunWeaponController::spawnPoint)
            .Template("bulletTemplate", &GunWeaponController::bulletTemplate)
            .Field("fx_Shot", &GunWeaponController::fx_Shot);
    }

protected:
    void ProcessAttack() override;

private:
    void PlayShotSound() const;
    Routine WaitForSpawnEffect();
};

}  // namespace dm
