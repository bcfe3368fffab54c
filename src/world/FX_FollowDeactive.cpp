/*
 * isReset outlives a disable: it is set when a run starts and cleared when the timer ends, so an
 * enable that finds it set knows the last run was cut short.
 */
#include "world/FX_FollowDeactive.h"

#include "platform/particles/Particles.h"
#include "world/SmartPool.h"

namespace dm {

void FX_FollowDeactive::OnEnable() {
    if (isReset) {
        // Cleared first, so that the next spawn plays.
        isReset = false;
        object().SetParent(nullptr);
        SmartPool::Despawn(&object());
        return;
    }
    if (auto* ps = object().GetComponent<ParticleSystem>()) {
        ps->Stop();
        ps->Clear();
        ps->Play();
    }
    StartRoutine(Deactive());
    isReset = true;
}

Routine FX_FollowDeactive::Deactive() {
    co_await WaitSeconds(static_cast<double>(timeAlive));
    object().SetParent(nullptr);
    isReset = false;
    SmartPool::Despawn(&object());
}

}  // namespace dm
