#pragma once
// Makes a particle effect hurt: every particle that strikes a damageable object deals damage once.

#include <vector>

#include "platform/particles/Particles.h"
#include "platform/scene/Object.h"

namespace dm {

class FX_GiveDamage : public Behaviour {
    DM_KIND(FX_GiveDamage)
public:
    int damage = 0;  // per particle hit
    Ref<ParticleSystem> particleSys;
    Runtime<std::vector<ParticleCollisionEvent>> collisionEvent;  // reused, grown to what a step may report

    static void Describe(auto& kind) { kind.Field("damage", &FX_GiveDamage::damage); }

    void Awake() override;
    void OnParticleCollision(SceneObject& other) override;
};

}  // namespace dm
