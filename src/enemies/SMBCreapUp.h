#pragma once
// On a zombie's rise: when it ends the zombie stands on the street by itself, sorts by its own
// height from then on, and starts to chase.

#include "platform/animation/AnimatorController.h"

namespace dm {

class SMBCreapUp : public StateMachineBehaviour {
    DM_STATE_HOOK(SMBCreapUp)
public:
    void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace dm
