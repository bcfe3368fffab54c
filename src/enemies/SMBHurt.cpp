/*
 * Keeps IsHurting true between entry and exit. SMBAttack reads the flag when its blow falls due,
 * so the two hooks meet only through LittleZombieController.
 */
#include "enemies/SMBHurt.h"

#include "enemies/LittleZombieController.h"
#include "platform/animation/Animator.h"

namespace dm {

void SMBHurt::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    if (auto* z = animator.object().GetComponent<LittleZombieController>()) z->IsHurting = true;
}

void SMBHurt::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
    if (auto* z = animator.object().GetComponent<LittleZombieController>()) z->IsHurting = false;
}

}  // namespace dm
