/*
 * Measures offset on the game clock from entry: with an offset of 3, a body that enters at 10.0 is
 * despawned on the first update later than 13.0.
 */
#include "enemies/SMBDead.h"

#include "platform/animation/Animator.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"

namespace dm {

void SMBDead::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    timeStart = animator.world().time().time;
}

void SMBDead::OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) {
    if (animator.world().time().time > timeStart + static_cast<double>(offset))
        SmartPool::Despawn(&animator.object());
}

}  // namespace dm
