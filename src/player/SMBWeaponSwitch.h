#pragma once
// On the hero's weapon-switch state: no shooting while the new weapon comes up.

#include "platform/animation/AnimatorController.h"

namespace dm {

class SMBWeaponSwitch : public StateMachineBehaviour {
    DM_STATE_HOOK(SMBWeaponSwitch)
public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace dm
