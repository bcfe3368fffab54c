#pragma once
// Base of every weapon the hero carries, blades and guns alike: the inventory asks the active one to
// attack, and the weapon decides whether it may (rate of fire, ammunition), starts the hero's attack
// animation and does its own work in ProcessAttack.

#include <memory>

#include "platform/animation/Animator.h"
#include "platform/content/EnumNames.h"
#include "platform/scene/Object.h"
#include "weapons/WeaponConfig.h"

namespace dm {

class WeaponController : public Behaviour {
    DM_KIND(WeaponController)
public:
    enum class NameWeapon { MELEE1 = 0, MELEE2, MELEE3, PISTOL, MP5, M3, AK, AWP, FIRE, ROCKET };

    DefaultConfig defaultConfig;
    std::shared_ptr<const WeaponConfig> dataConfig;  // names the weapon for pick-ups
    NameWeapon nameWp = NameWeapon::MELEE1;
    int gunIndex = -1;  // the shop's gun number; negative: the HUD leaves its gun display alone
    int currentBullet = 0;
    int bulletMax = 0;

    // Naming the settings asset also starts the weapon from its numbers. Fields apply in the order
    // of their names, so a defaultConfig written beside dataConfig adjusts those numbers afterwards.
    static void Describe(auto& kind) {
        kind.Property("dataConfig",
                      [](WeaponController& w, std::shared_ptr<const WeaponConfig> c) {
                          if (c) w.defaultConfig = c->config;
                          w.dataConfig = std::move(c);
                      })
            .Record("defaultConfig", &WeaponController::defaultConfig)
            .Field("nameWp", &WeaponController::nameWp)
            .Field("gunIndex", &WeaponController::gunIndex)
            .Field("bulletMax", &WeaponController::bulletMax)
            .Op("CallAttack", &WeaponController::CallAttack);
    }

    // The only way to attack.
    void CallAttack();

    void Awake() override;

protected:
    virtual void ProcessAttack() {}

    Ref<Animator> animatorCharacter;  // the nearest animator up the weapon's tree
    Runtime<double> lastShot;         // game clock of the last accepted attack
};

inline EnumNames<WeaponController::NameWeapon> NamesOf(WeaponController::NameWeapon) {
    using N = WeaponController::NameWeapon;
    return {"NameWeapon",
            {{"MELEE1", N::MELEE1},
             {"MELEE2", N::MELEE2},
             {"MELEE3", N::MELEE3},
             {"PISTOL", N::PISTOL},
             {"MP5", N::MP5},
             {"M3", N::M3},
             {"AK", N::AK},
             {"AWP", N::AWP},
             {"FIRE", N::FIRE},
             {"ROCKET", N::ROCKET}}};
}

}  // namespace dm
