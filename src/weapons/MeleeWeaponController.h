#pragma once
// The blade's entry in the hero's inventory: an attack only sounds the swing; the hit itself is the
// blade's hit object, which the attack animation switches on.

#include "platform/scene/Object.h"
#include "weapons/WeaponController.h"

namespace dm {

class MeleeWeaponController : public WeaponController {
    DM_KIND(MeleeWeaponController)
public:
    Ref<SceneObject> weaponCollider;  // the blade's hit object; the inventory hands it to the animation

    static void Describe(auto& kind) {
        WeaponController::Describe(kind);
        kind.Field("weaponCollider", &MeleeWeaponController::weaponCollider);
    }

protected:
    void ProcessAttack() override;
};

}  // namespace dm
