/*
 * An accepted attack plays the swing sound, or passes silently without an audio manager.
 */
#include "weapons/MeleeWeaponController.h"

#include "core/AudioManager.h"

namespace dm {

void MeleeWeaponController::ProcessAttack() {
    if (AudioManager* audio = AudioManager::Instance()) audio->BasketStick();
}

}  // namespace dm
