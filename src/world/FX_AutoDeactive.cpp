/*
 * Each enable replays the effect from a clean start and sets a timer that hands the object back
 * through SmartPool::Despawn.
 */
#include "world/FX_AutoDeactive.h"

#include "core/AudioManager.h"
#include "platform/animation/Animation.h"
#include "platform/particles/Particles.h"
#include "world/SmartPool.h"

namespace dm {

void FX_AutoDeactive::OnEnable() {
    if (auto* ps = object().GetComponent<ParticleSystem>()) {
        // A reused instance can still hold particles of its last run, so they go before Play.
        ps->Stop();
        ps->Clear();
        ps->Play();
    }
    // Its drawn frames start over with it.
    if (auto* anim = object().GetComponent<Animation>()) anim->Play();
    if (explosionSound)
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayExplosionBomb();
    StartRoutine(Deactive());
}

Routine FX_AutoDeactive::Deactive() {
    co_await WaitSeconds(static_cast<double>(timeAlive));
    SmartPool::Despawn(&object());
}

}  // namespace dm
