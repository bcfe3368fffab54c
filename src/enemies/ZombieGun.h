#pragma once
// The turret of a gun zombie: it turns towards the hero every frame and fires a bullet every
// timeToShoot seconds for as long as it is switched on, whatever its zombie is doing.

#include "platform/scene/Object.h"

namespace dm {

class ZombieGun : public Behaviour {
    DM_KIND(ZombieGun)
public:
    Ref<SceneObject> bulletTemplate;  // template; its bullets keep their own damage
    Ref<SceneObject> spawnPoint;      // the muzzle
    float timeToShoot = 1;
    Ref<SceneObject> targetTransform;  // the hero

    static void Describe(auto& kind) {
        kind.Template("bulletTemplate", &ZombieGun::bulletTemplate)
            .Field("spawnPoint", &ZombieGun::spawnPoint)
            .Field("timeToShoot", &ZombieGun::timeToShoot)
            .Op("GunProcessAttack", &ZombieGun::GunProcessAttack);
    }

    // Fires one bullet.
    void GunProcessAttack();

    void OnEnable() override;
    void Update() override;

private:
    void FindTarget();
    Routine Shooting();
};

}  // namespace dm
