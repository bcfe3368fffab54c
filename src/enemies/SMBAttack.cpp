/*
 * Times the blow of an attack: entry stores the game time, updates wait until offset has passed
 * and then switch the weapon on, and exit switches it off whether or not it was on.
 */
#include "enemies/SMBAttack.h"

#include "enemies/LittleZombieController.h"
#include "platform/animation/Animator.h"
#include "platform/scene/World.h"

namespace dm {

void SMBAttack::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    timeStart = animator.world().time().time;
}

void SMBAttack::OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) {
    if (!(animator.world().time().time > timeStart + static_cast<double>(offset))) return;
    auto* zombie = animator.object().GetComponent<LittleZombieController>();
    if (SceneObject* w = weaponObject.get(); w && !(zombie && zombie->IsHurting)) w->SetActive(true);
    // Set even when flinching held the weapon back, so that blow is lost, not delayed.
    timeStart = std::numeric_limits<double>::max();  // once per entry
}

void SMBAttack::OnStateExit(Animator&, const AnimatorStateInfo&, int) {
    if (SceneObject* w = weaponObject.get()) w->SetActive(false);
}

}  // namespace dm
