#pragma once
// On the hero's blade attack state: the hit object is live and the hero stands still for as long as
// the swing plays.

#include "platform/animation/AnimatorController.h"
#include "platform/scene/Object.h"

namespace dm {

class SMBPlayerAttack : public StateMachineBehaviour {
    DM_STATE_HOOK(SMBPlayerAttack)
public:
    Ref<SceneObject> weaponObject;  // the inventory hands over its weaponCollider

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace dm
