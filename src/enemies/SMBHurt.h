#pragma once
// On a zombie's hurt state: marks it flinching while the state plays, so that it lands no blow.

#include "platform/animation/AnimatorController.h"

namespace dm {

class SMBHurt : public StateMachineBehaviour {
    DM_STATE_HOOK(SMBHurt)
public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace dm
