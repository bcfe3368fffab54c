/*
 * Registers the player's classes in two groups, scene-object components through RegisterKinds and
 * animator state hooks through RegisterStateHooks.
 */
#include "player/PlayerKinds.h"

#include "platform/animation/AnimatorController.h"
#include "platform/content/ContentLibraries.h"
#include "platform/content/ContentRegistry.h"
#include "player/ButtonHandleEvent.h"
#include "player/CharacterInputController.h"
#include "player/CharacterPhysicController.h"
#include "player/CharacterWeaponController.h"
#include "player/HealthController.h"
#include "player/JoystickController.h"
#include "player/SMBPlayerAttack.h"
#include "player/SMBWeaponSwitch.h"
#include "player/SetStateSMB.h"
#include "player/Tommy.h"
#include "player/TommyArmController.h"

namespace dm {

void RegisterPlayerKinds() {
    RegisterKinds<CharacterPhysicController, HealthController, JoystickController, ButtonHandleEvent,
                  CharacterInputController, Tommy, TommyArmController, CharacterWeaponController>();
    // These derive from StateMachineBehaviour and sit on animator states, not on scene objects, so
    // a new hook belongs in this list.
    RegisterStateHooks<SMBPlayerAttack, SMBWeaponSwitch, SetStateSMB>();
}

}  // namespace dm
