/*
 * Clears CanShot on entry and sets it again on exit, on the object that carries the animator;
 * without an input controller there, nothing happens.
 */
#include "player/SMBWeaponSwitch.h"

#include "platform/animation/Animator.h"
#include "player/CharacterInputController.h"

namespace dm {

void SMBWeaponSwitch::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    if (auto* input = animator.object().GetComponent<CharacterInputController>()) input->CanShot = false;
}

void SMBWeaponSwitch::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
    if (auto* input = animator.object().GetComponent<CharacterInputController>()) input->CanShot = true;
}

}  // namespace dm
