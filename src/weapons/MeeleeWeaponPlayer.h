#pragma once
// The hero's blade hit object: while switched on (during the swing) it hurts everything damageable in
// a small circle around it, each collider once per swing.

#include <vector>

#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"

namespace dm {

class MeeleeWeaponPlayer : public Behaviour {
    DM_KIND(MeeleeWeaponPlayer)
public:
    int damage = 0;
    LayerMaskBits layerCanDamage = 0;
    float radius = 0.2f;
    Runtime<std::vector<Ref<SceneObject>>> listObjectGetDamage;  // collider objects hit in this swing

    static void Describe(auto& kind) {
        kind.Field("damage", &MeeleeWeaponPlayer::damage)
            .Mask("layerCanDamage", &MeeleeWeaponPlayer::layerCanDamage)
            .Field("radius", &MeeleeWeaponPlayer::radius);
    }

    void Awake() override;
    void Update() override;
    void OnDisable() override { listObjectGetDamage.clear(); }

private:
    bool AlreadyHit(const SceneObject* o) const;
    Runtime<std::vector<RaycastHit2D>> hits_;  // reused every frame
};

}  // namespace dm
