#pragma once
// The numbers of a weapon: how it is fired and held, its damage and its rate of fire.

#include <string>

namespace dm {

enum class TypeWeapon { Melee = 0, OneHand = 1, TwoHand = 2 };

// How the inventory calls an attack: once per press, or every frame the button is held.
enum class TypeControlAttack { Click = 0, Hold = 1 };

struct DefaultConfig {
    TypeControlAttack typeControl = TypeControlAttack::Click;
    TypeWeapon typeWeapon = TypeWeapon::Melee;
    int damage = 0;         // hit points per bullet
    int crticleDamage = 0;  // carried, read by no attack
    float fireRate = 0;     // least seconds between two accepted attacks
    int criticalRate = 0;   // carried, read by no attack
};

// A shared, named settings asset with the same numbers; pick-ups find their weapon by its name.
struct WeaponConfig {
    std::string name;
    DefaultConfig config;
};

}  // namespace dm
