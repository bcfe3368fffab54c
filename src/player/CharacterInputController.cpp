/*
 * Turns presses on the action buttons and joystick directions into weapon, movement and animation
 * calls on the components of the same object. Awake looks those components up, OnEnable subscribes
 * to the controls, and OnDisable undoes exactly those subscriptions. The button handlers only
 * switch weapons and set flags; Update reads the flags and attacks while a button is held.
 * Joystick events skip the flags and go straight to the motor, the rotation and the animator in
 * ProcessInput.
 */
#include "player/CharacterInputController.h"

#include "core/HashIDs.h"
#include "platform/scene/World.h"
#include "player/ButtonHandleEvent.h"
#include "player/CharacterPhysicController.h"
#include "player/CharacterWeaponController.h"
#include "player/JoystickController.h"

namespace dm {

void CharacterInputController::Awake() {
    // Each of these may come back null, so the handlers check before use.
    characterPhyController = object().GetComponent<CharacterPhysicController>();
    characterWeaController = object().GetComponent<CharacterWeaponController>();
    animatorCharacter = object().GetComponent<Animator>();
    joystickController = world().FindObjectOfType<JoystickController>();
    CanShot = true;
}

void CharacterInputController::OnEnable() {
    // The working speeds restart from the maxima, so a change made to them does not outlast a
    // disable and enable.
    CurrentHorizontalSpeed = maxHorizontalSpeed;
    CurrentVerticalSpeed = maxVerticalSpeed;

    std::vector<ButtonHandleEvent*> buttons;
    world().FindObjectsOfType(buttons);
    for (ButtonHandleEvent* b : buttons) {
        if (b->typeHanle == HandleButon::MELEE) {
            b->OnHandleEventEnter.Subscribe(this, &CharacterInputController::MeleeAttack);
            b->OnHandleEventExit.Subscribe(this, &CharacterInputController::ReleaseAttackButton);
            // Remembered by list, so OnDisable removes the right handlers even if typeHanle has
            // changed since.
            meleeButtons_.push_back(b);
        } else if (b->typeHanle == HandleButon::SHOT) {
            b->OnHandleEventEnter.Subscribe(this, &CharacterInputController::GunAttack);
            b->OnHandleEventExit.Subscribe(this, &CharacterInputController::ReleaseAttackButton);
            shotButtons_.push_back(b);
        }
    }

    // A hero made before the screen's controls were looks again; without a joystick it only stands.
    if (!joystickController) joystickController = world().FindObjectOfType<JoystickController>();
    if (JoystickController* j = joystickController.get()) {
        j->OnTouchJoystick.Subscribe(this, &CharacterInputController::ProcessInput);
        subscribedJoystick_ = j;
    }
}

void CharacterInputController::OnDisable() {
    for (auto& r : meleeButtons_)
        if (ButtonHandleEvent* b = r.get()) {
            b->OnHandleEventEnter.Unsubscribe(this, &CharacterInputController::MeleeAttack);
            b->OnHandleEventExit.Unsubscribe(this, &CharacterInputController::ReleaseAttackButton);
        }
    for (auto& r : shotButtons_)
        if (ButtonHandleEvent* b = r.get()) {
            b->OnHandleEventEnter.Unsubscribe(this, &CharacterInputController::GunAttack);
            b->OnHandleEventExit.Unsubscribe(this, &CharacterInputController::ReleaseAttackButton);
        }
    // Emptied so that the next OnEnable does not list the same buttons twice.
    meleeButtons_.clear();
    shotButtons_.clear();
    if (JoystickController* j = subscribedJoystick_.get())
        j->OnTouchJoystick.Unsubscribe(this, &CharacterInputController::ProcessInput);
    subscribedJoystick_.reset();
}

void CharacterInputController::Update() {
    // Attack is called on every update while the button is held; nothing here limits the rate.
    if (!isHoldAttack || !CanShot) return;
    if (CharacterWeaponController* weapons = characterWeaController.get()) weapons->Attack();
}

void CharacterInputController::ReleaseAttackButton() {
    isHoldAttack = false;
    if (CharacterWeaponController* weapons = characterWeaController.get()) weapons->isShoting = false;
}

// One press both takes up weapon 1 and starts the hold, so the next Update can already attack with
// it.
void CharacterInputController::GunAttack() {
    if (!isMainWp)
        if (CharacterWeaponController* weapons = characterWeaController.get()) weapons->ChangeWeaponIndex(1);
    isMainWp = true;
    isHoldAttack = true;
}

// Unlike GunAttack, changing weapon uses up the press. With weapon 1 in hand, the first press
// selects weapon 0 and starts no hold; a second press begins the attack.
void CharacterInputController::MeleeAttack() {
    if (isMainWp) {
        // This press only takes up the blade.
        if (CharacterWeaponController* weapons = characterWeaController.get()) weapons->ChangeWeaponIndex(0);
        isMainWp = false;
    } else {
        isHoldAttack = true;
    }
}

void CharacterInputController::ProcessInput(TouchPosition touch) {
    // With a vertical speed of 3 and a horizontal speed of 5, RIGHT gives (5, 0) but RIGHT_UP
    // gives (3, 3), so the horizontal speed counts only for plain left and right.
    const float cv = CurrentVerticalSpeed, ch = CurrentHorizontalSpeed;
    Vec2 v;
    switch (touch) {
        case TouchPosition::UP:
            v = {0, cv};
            break;
        case TouchPosition::DOWN:
            v = {0, -cv};
            break;
        case TouchPosition::RIGHT:
            v = {ch, 0};
            break;
        case TouchPosition::LEFT:
            v = {-ch, 0};
            break;
        // Diagonals move at the vertical speed on both axes.
        case TouchPosition::RIGHT_UP:
            v = {cv, cv};
            break;
        case TouchPosition::RIGHT_DOWN:
            v = {cv, -cv};
            break;
        case TouchPosition::LEFT_UP:
            v = {-cv, cv};
            break;
        case TouchPosition::LEFT_DOWN:
            v = {-cv, -cv};
            break;
        default:
            break;
    }
    // Reached for NONE as well, through the default case, so the motor is also told when the
    // direction ends.
    if (CharacterPhysicController* motor = characterPhyController.get()) {
        motor->SetHorizontalForce(v.x);
        motor->SetVerticalForce(v.y);
    }

    // The artwork faces left unturned.
    if (HasBit(touch, TouchPosition::LEFT))
        object().SetEulerAngles({0, 0, 0});
    else if (HasBit(touch, TouchPosition::RIGHT))
        object().SetLocalEulerAngles({0, 180, 0});

    // A direction with neither side bit changes no rotation above, so the last facing stays. The
    // run flag goes off on NONE alone.
    if (Animator* a = animatorCharacter.get())
        if (HashIDs* ids = HashIDs::Instance()) a->SetBool(ids->RunBool, touch != TouchPosition::NONE);
}

}  // namespace dm
