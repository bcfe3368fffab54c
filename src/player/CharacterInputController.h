#pragma once
// The hero's controls: joystick directions become the motor's velocity, the facing (which is also
// the aim) and the running flag; the shoot and melee buttons pick the weapon side and hold or release
// the attack, and a held attack goes to the weapon inventory every frame.

#include <vector>

#include "platform/animation/Animator.h"
#include "platform/scene/Object.h"
#include "player/TouchPosition.h"

namespace dm {

class ButtonHandleEvent;
class CharacterPhysicController;
class CharacterWeaponController;
class JoystickController;

class CharacterInputController : public Behaviour {
    DM_KIND(CharacterInputController)
public:
    bool CanShot = true;               // the weapon-switch animation clears it while it plays
    float CurrentVerticalSpeed = 0;    // y, and both axes on diagonals
    float CurrentHorizontalSpeed = 0;  // x on pure left or right
    float maxVerticalSpeed = 2;
    float maxHorizontalSpeed = 2.5f;
    Ref<JoystickController> joystickController;
    Ref<CharacterPhysicController> characterPhyController;
    Ref<CharacterWeaponController> characterWeaController;
    Ref<Animator> animatorCharacter;
    bool isHoldAttack = false;
    bool isMainWp = true;  // the gun side is selected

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
    std::vector<Ref<ButtonHandleEvent>> meleeButtons_, shotButtons_;
    Ref<JoystickController> subscribedJoystick_;
};

}  // namespace dm
