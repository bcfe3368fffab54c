#include "enemies/FX_GiveDamage.h"

#include "core/ITakeDamage.h"

namespace dm {

void FX_GiveDamage::Awake() {
    particleSys = object().GetComponent<ParticleSystem>();
    collisionEvent.resize(16);
}

void FX_GiveDamage::OnParticleCollision(SceneObject& other) {
    ParticleSystem* ps = particleSys.get();
    if (!ps) return;
    const size_t size = static_cast<size_t>(ps->GetSafeCollisionEventSize());
    if (collisionEvent.size() < size) collisionEvent.resize(size);
    const int k = ps->GetCollisionEvents(other, collisionEvent);
    // Only the struck object itself, not its parents: a blast hurts what its particles touch.
    auto* receiver = other.GetComponent<ITakeDamage>();
    if (!receiver) return;
    for (int i = 0; i < k; ++i)
        receiver->GetDamage(damage, collisionEvent[static_cast<size_t>(i)].intersection);
}

}  // namespace dm
