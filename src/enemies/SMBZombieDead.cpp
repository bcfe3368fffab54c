/*
 * Passes index on at entry and leaves the range check to ActiveEffectDead; without a
 * LittleZombieController nothing happens.
 */
#include "enemies/SMBZombieDead.h"

#include "enemies/LittleZombieController.h"
#include "platform/animation/Animator.h"

namespace dm {

void SMBZombieDead::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    if (auto* z = animator.object().GetComponent<LittleZombieController>()) z->ActiveEffectDead(index);
}

}  // namespace dm
