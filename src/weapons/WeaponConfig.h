#pragma once
// The numbers of a weapon: how it is fired and held, its damage and its rate of fire.

#include <string>

#include "platform/content/EnumNames.h"

namespace dm {

enum class TypeWeapon { Melee = 0, OneHand = 1, TwoHand = 2 };
inline EnumNames<TypeWeapon> NamesOf(TypeWeapon) {
    return {
        "TypeWeapon",
        {{"Melee", TypeWeapon::Melee}, {"OneHand", TypeWeapon::OneHand}, {"TwoHand", TypeWeapon::TwoHand}}};
}

// How the inventory calls an attack: once per press, or every frame the button is held.
enum class TypeControlAttack { Click = 0, Hold = 1 };
inline EnumNames<TypeControlAttack> NamesOf(TypeControlAttack) {
    return {"TypeControlAttack", {{"Click", TypeControlAttack::Click}, {"Hold", TypeControlAttack::Hold}}};
}

struct DefaultConfig {
    TypeControlAttack typeControl = TypeControlAttack::Click;
    TypeWeapon typeWeapon = TypeWeapon::Melee;
    int damage = 0;         // hit points per bullet
    int crticleDamage = 0;  // carried, read by no attack
    float fireRate = 0;     // least seconds between two accepted attacks
    int criticalRate = 0;   // carried, read by no attack

    static void Describe(auto& record) {
        record.Field("typeControl", &DefaultConfig::typeControl)
            .Field("typeWeapon", &DefaultConfig::typeWeapon)
            .Field("damage", &DefaultConfig::damage)
            .Field("crticleDamage", &DefaultConfig::crticleDamage)
            .Field("fireRate", &DefaultConfig::fireRate)
            .Field("criticalRate", &DefaultConfig::criticalRate);
    }
};

// A shared, named settings asset with the same numbers (content/weapons/NAME.json, its name the
// file's); pick-ups find their weapon by its name.
struct WeaponConfig {
    std::string name;
    DefaultConfig config;
};

}  // namespace dm
