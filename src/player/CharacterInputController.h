#pragma once
// The hero's controls: joystick directions become the motor's velocity, the facing (which is also
// the aim) and the running flag; the shoot and melee buttons pick the weapon side and hold or release
// the attack, and a held attack goes to the weapon inventory every frame.

#include <vector>

#include "platform/animation/Animator.h"
#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"
#include "player/TouchPosition.h"

namespace dm {

class ButtonHandleEvent;
class CharacterPhysicController;
class CharacterWeaponController;
class JoystickController;

class CharacterInputController : public Behaviour {
    DM_KIND(CharacterInputController)
public:
    Runtime<bool, true> CanShot;            // the weapon-switch animation clears it while it plays
    Runtime<float> CurrentVerticalSpeed;    // y, and both axes on diagonals
    Runtime<float> CurrentHorizontalSpeed;  // x on pure left or right
    float maxVerticalSpeed = 2;
    float maxHorizontalSpeed = 2.5f;
    Runtime<Ref<JoystickController>> joystickController;
    Runtime<Ref<CharacterPhysicController>> characterPhyController;
    Runtime<Ref<CharacterWeaponController>> characterWeaController;
    Runtime<Ref<Animator>> animatorCharacter;
    Runtime<bool> isHoldAttack;
    Runtime<bool, true> isMainWp;  // the gun side is selected

    static void Describe(auto& kind) {
        kind.Field("maxVerticalSpeed", &CharacterInputController::maxVerticalSpeed)
            .Field("maxHorizontalSpeed", &CharacterInputController::maxHorizontalSpeed);
    }

    void HoldAttackButton() { isHoldAttack = true; }
    void ReleaseAttackButton();
    void MeleeAttack();
    void GunAttack();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ProcessInput(TouchPosition touch);

    // What OnEnable subscribed to, so that OnDisable takes back exactly that.
    Runtime<std::vector<Ref<ButtonHandleEvent>>> meleeButtons_, shotButtons_;
    Runtime<Ref<JoystickController>> subscribedJoystick_;
};

}  // namespace dm
