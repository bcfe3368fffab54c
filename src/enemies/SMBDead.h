#pragma once
// On a character's death state: offset seconds after entering it, returns the animator's object to
// its pool. Nothing else puts a dead zombie away.

#include "platform/animation/AnimatorController.h"

namespace dm {

class SMBDead : public StateMachineBehaviour {
    DM_STATE_HOOK(SMBDead)
public:
    float offset = 3;
    Runtime<double> timeStart;  // game time of entry

    static void Describe(auto& hook) { hook.Float("offset", &SMBDead::offset); }

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace dm
