#pragma once
// On a zombie's attack state: switches the zombie's hitting object on offset seconds into the
// attack (unless the zombie is flinching), at most once per entry, and off when the state ends.

#include <limits>

#include "platform/animation/AnimatorController.h"
#include "platform/scene/Object.h"

namespace dm {

class SMBAttack : public StateMachineBehaviour {
    DM_STATE_HOOK(SMBAttack)
public:
    float offset = 0;
    Ref<SceneObject> weaponObject;  // the zombie gives it its weaponCollider
    Runtime<double> timeStart;      // game time of entry

    static void Describe(auto& hook) { hook.Float("offset", &SMBAttack::offset); }

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace dm
