#pragma once
// On a zombie's death state: shows the death effect of its index.

#include "platform/animation/AnimatorController.h"

namespace dm {

class SMBZombieDead : public StateMachineBehaviour {
    DM_STATE_HOOK(SMBZombieDead)
public:
    int index = 0;  // which of the zombie's fx_Dead

    static void Describe(auto& hook) { hook.Int("index", &SMBZombieDead::index); }

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace dm
