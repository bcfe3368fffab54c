#pragma once
// On any state that picks a variant on entry: writes the animator integer "Random" (a draw from 1 to
// numberAnimationRandom) or "SelectWeapon" (weaponSelectIndex), for the transitions that follow.

#include "core/AnimatorParams.h"
#include "platform/animation/AnimatorController.h"

namespace dm {

class SetStateSMB : public StateMachineBehaviour {
    DM_STATE_HOOK(SetStateSMB)
public:
    AnimatorParams::AnimaParam animParam = AnimatorParams::AnimaParam::Random;
    int numberAnimationRandom = 0;
    int weaponSelectIndex = 0;

    static void Describe(auto& hook) {
        using P = AnimatorParams::AnimaParam;
        hook.Enum("animParam", &SetStateSMB::animParam,
                  {{"Random", P::Random}, {"SelectWeapon", P::SelectWeapon}})
            .Int("numberAnimationRandom", &SetStateSMB::numberAnimationRandom)
            .Int("weaponSelectIndex", &SetStateSMB::weaponSelectIndex);
    }

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace dm
