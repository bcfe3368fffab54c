#include "weapons/WeaponController.h"

#include "core/AudioManager.h"
#include "core/HashIDs.h"
#include "platform/scene/World.h"

namespace dm {

void WeaponController::Awake() {
    for (SceneObject* o = object().parent(); o && !animatorCharacter; o = o->parent())
        animatorCharacter = o->GetComponent<Animator>();
    currentBullet = bulletMax;
}

void WeaponController::CallAttack() {
    const double now = world().time().time;
    // Strictly later: with a rate of 0 the clock must still have moved, so at most one a frame.
    if (!(now > lastShot + static_cast<double>(defaultConfig.fireRate))) return;
    if (currentBullet <= 0) {
        if (AudioManager* audio = AudioManager::Instance()) audio->OutOfAmmo();
        return;
    }
    ProcessAttack();
    if (Animator* a = animatorCharacter.get())
        if (HashIDs* ids = HashIDs::Instance()) a->SetTrigger(ids->AttackTrigger);
    lastShot = world().time().time;
    --currentBullet;
}

}  // namespace dm
