#pragma once
// An enemy's hitting object: switched on by its attack hook, it hurts the first damageable thing in a
// small circle around it and switches itself off, so each attack lands at most once.

#include "platform/physics/Layers.h"
#include "platform/scene/Object.h"

namespace dm {

class MeleeWeapon : public Behaviour {
    DM_KIND(MeleeWeapon)
public:
    int damage = 0;
    LayerMaskBits layerCanDamage = 0;
    float radius = 0.2f;

    static void Describe(auto& kind) {
        kind.Field("damage", &MeleeWeapon::damage)
            .Mask("layerCanDamage", &MeleeWeapon::layerCanDamage)
            .Field("radius", &MeleeWeapon::radius);
    }

    void Update() override;
};

}  // namespace dm
