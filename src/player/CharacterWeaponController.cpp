/*
 * Keeps the list of usable weapons and passes attacks to the active one. Awake builds the list
 * from the full set, and Start then shows its first gun. Switches by index, by cycling and by
 * pickup all end in ChangeWeapon, which swaps the visible object, copies the control style and
 * poses the arms. Attack relies on that copied style, and ResetAttack has to run between presses
 * before a click weapon can fire again.
 */
#include "player/CharacterWeaponController.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/GameData.h"
#include "core/HashIDs.h"
#include "core/PrefKeys.h"
#include "player/SMBPlayerAttack.h"
#include "player/TommyArmController.h"

namespace dm {

namespace {
constexpr const char* kSwitchTrigger = "Switch";

// Does nothing without an animator or the id table, so callers may pass a null animator.
void SetTypeWeapon(Animator* a, int value) {
    if (!a) return;
    if (HashIDs* ids = HashIDs::Instance()) a->SetInteger(ids->IntegerTypeWeapon, value);
}
}  // namespace

void CharacterWeaponController::Awake() {
    std::vector<TommyArmController*> arms;
    object().GetComponentsInChildren(arms);
    armTommys.assign(arms.begin(), arms.end());
    LoadActiveWeapon();
}

void CharacterWeaponController::LoadActiveWeapon() {
    // Cleared first so that a repeated load does not list a weapon twice.
    weaponsUnlocked.clear();
    if (totalWeapons.empty()) return;
    weaponsUnlocked.push_back(totalWeapons[0]);
    for (size_t i = 1; i < totalWeapons.size(); ++i)
        if (WeaponController* w = totalWeapons[i].get())
            if (GameData::GetEquipItemStatus(PrefKeys::Gun, w->gunIndex) == 1) weaponsUnlocked.push_back(w);
}

void CharacterWeaponController::OnEnable() {
    // The attack state switches the blade's hit object on and off but cannot find it by itself, so
    // it is handed over here.
    if (Animator* a = HeroAnimator())
        if (auto* attack = a->GetBehaviour<SMBPlayerAttack>()) attack->weaponObject = weaponCollider;
    // Matches the gun that Start shows. If the list holds only entry 0, the next SwitchWeapon
    // counts to 2, finds it out of range and wraps to 0.
    currentWeaponIndex = 1;
}

void CharacterWeaponController::Start() {
    // The first equipped gun; with every gun unequipped in the shop, the blade.
    const size_t first = weaponsUnlocked.size() > 1 ? 1 : 0;
    if (first >= weaponsUnlocked.size()) return;
    WeaponController* w = weaponsUnlocked[first].get();
    ChangeWeapon(w);
    if (w) SetTypeWeapon(HeroAnimator(), static_cast<int>(w->defaultConfig.typeWeapon));
}

void CharacterWeaponController::ChangeWeapon(WeaponController* newWeapon) {
    // A null leaves the current weapon in hand; PickUpNewWeapon depends on this when the name is
    // not found.
    if (!newWeapon) return;
    // The old weapon is hidden before the new one is shown, so choosing the weapon already in hand
    // still ends with it active.
    if (WeaponController* old = currentWeapon.get()) old->object().SetActive(false);
    currentWeapon = newWeapon;
    currentTypeControl = newWeapon->defaultConfig.typeControl;
    newWeapon->object().SetActive(true);
    const bool twoHands = newWeapon->defaultConfig.typeWeapon == TypeWeapon::TwoHand;
    for (auto& r : armTommys)
        if (TommyArmController* arm = r.get()) twoHands ? arm->ChangeToTwoHand() : arm->ChangeToOneHand();
}

void CharacterWeaponController::Attack() {
    WeaponController* w = currentWeapon.get();
    if (!w) return;
    if (currentTypeControl == TypeControlAttack::Hold) {
        w->CallAttack();
    } else if (!isShoting) {
        // One attempt per press, spent even when the weapon turns it down.
        w->CallAttack();
        isShoting = true;
    }
}

void CharacterWeaponController::ChangeWeaponIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= weaponsUnlocked.size()) return;
    Animator* a = HeroAnimator();
    if (a) a->SetTrigger(kSwitchTrigger);
    // The list index, as the animation data expects, not the weapon's kind.
    SetTypeWeapon(a, index);
    ChangeWeapon(weaponsUnlocked[static_cast<size_t>(index)].get());
}

void CharacterWeaponController::SwitchWeapon() {
    if (weaponsUnlocked.empty()) return;
    ++currentWeaponIndex;
    // With three weapons the index runs 0, 1, 2 and then back to 0.
    if (currentWeaponIndex < 0 || static_cast<size_t>(currentWeaponIndex) >= weaponsUnlocked.size())
        currentWeaponIndex = 0;
    WeaponController* w = weaponsUnlocked[static_cast<size_t>(currentWeaponIndex)].get();
    Animator* a = HeroAnimator();
    if (a) a->SetTrigger(kSwitchTrigger);
    if (w) SetTypeWeapon(a, static_cast<int>(w->defaultConfig.typeWeapon));
    ChangeWeapon(w);
}

WeaponController* CharacterWeaponController::FindWeapon(const std::vector<Ref<WeaponController>>& weapons,
                                                        std::string_view nameWeapon) {
    // Empty references and weapons without a config are skipped, and the first match wins.
    for (auto& r : weapons)
        if (WeaponController* w = r.get())
            if (w->dataConfig && w->dataConfig->name == nameWeapon) return w;
    return nullptr;
}

void CharacterWeaponController::PickUpNewWeapon(const WeaponConfig& newWeapon) {
    ChangeWeapon(FindWeapon(weaponsAddtive, newWeapon.name));
}

void CharacterWeaponController::ReLoadBullet(float value) {
    // NaN or infinity could not be converted to an int below.
    if (!std::isfinite(value)) return;
    for (auto& r : weaponsUnlocked) {
        WeaponController* w = r.get();
        if (!w) continue;
        // The value is a fraction of the magazine, rounded down: with bulletMax 30, 0.25 adds 7,
        // so 10 rounds become 17 and 25 stop at 30. Doubles keep a large product from overflowing
        // an int.
        const double add = std::floor(static_cast<double>(w->bulletMax) * static_cast<double>(value));
        // A negative value takes rounds away; the lower bound keeps the sum within what an int can
        // hold.
        const double sum =
            std::max(static_cast<double>(w->currentBullet) + add, static_cast<double>(INT_MIN));
        w->currentBullet = sum >= static_cast<double>(w->bulletMax) ? w->bulletMax : static_cast<int>(sum);
    }
}

}  // namespace dm
