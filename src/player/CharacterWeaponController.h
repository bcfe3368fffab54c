#pragma once
// The weapons the hero carries in a mission: the blade always, and every gun equipped in the shop.
// Exactly one is active (shown); the buttons and the HUD switch between them, a held attack fires
// the active one by its control style, the HUD's ammunition items refill them, and the arms are told
// which pose to draw.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"
#include "weapons/WeaponConfig.h"
#include "weapons/WeaponController.h"

namespace dm {

class TommyArmController;

class CharacterWeaponController : public Behaviour {
    DM_KIND(CharacterWeaponController)
public:
    Runtime<std::vector<Ref<WeaponController>>> weaponsUnlocked;  // entry 0 the blade, then the equipped guns
    std::vector<Ref<WeaponController>> totalWeapons;    // everything the template carries, blade first
    std::vector<Ref<WeaponController>> weaponsAddtive;  // picked up by name
    Ref<SceneObject> weaponCollider;                    // the blade's hit object
    Runtime<Ref<WeaponController>> currentWeapon;
    Runtime<int, 1> currentWeaponIndex;  // where SwitchWeapon goes on from
    Runtime<TypeControlAttack, TypeControlAttack::Click> currentTypeControl;
    Runtime<std::vector<Ref<TommyArmController>>> armTommys;
    Runtime<bool> isShoting;  // a click weapon has fired during this press

    static void Describe(auto& kind) {
        kind.Field("totalWeapons", &CharacterWeaponController::totalWeapons)
            .Field("weaponsAddtive", &CharacterWeaponController::weaponsAddtive)
            .Field("weaponCollider", &CharacterWeaponController::weaponCollider);
    }

    void Attack();
    void ResetAttack() { isShoting = false; }
    // An index outside the inventory is ignored.
    void ChangeWeaponIndex(int index);
    void SwitchWeapon();
    // Nothing happens when no additive weapon has that name.
    void PickUpNewWeapon(const WeaponConfig& newWeapon);
    void ReLoadBullet(float value);

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void ChangeWeapon(WeaponController* newWeapon);
    static WeaponController* FindWeapon(const std::vector<Ref<WeaponController>>& weapons,
                                        std::string_view nameWeapon);
    void LoadActiveWeapon();
    Animator* HeroAnimator() const { return object().GetComponent<Animator>(); }
};

}  // namespace dm
