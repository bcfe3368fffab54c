/*
 * Ties the blade's hit object and the hero's movement speeds to one animator state, entry and exit
 * undoing each other.
 */
#include "player/SMBPlayerAttack.h"

#include "platform/animation/Animator.h"
#include "player/CharacterInputController.h"

namespace dm {

void SMBPlayerAttack::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    if (SceneObject* o = weaponObject.get()) o->SetActive(true);
    if (auto* input = animator.object().GetComponent<CharacterInputController>()) {
        input->CurrentHorizontalSpeed = 0;
        input->CurrentVerticalSpeed = 0;
    }
}

void SMBPlayerAttack::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
    if (SceneObject* o = weaponObject.get()) o->SetActive(false);
    if (auto* input = animator.object().GetComponent<CharacterInputController>()) {
        // The speeds come back from the configured maxima, not from values saved on entry, so a
        // different speed set earlier is lost.
        input->CurrentHorizontalSpeed = input->maxHorizontalSpeed;
        input->CurrentVerticalSpeed = input->maxVerticalSpeed;
    }
}

}  // namespace dm
