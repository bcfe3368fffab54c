/*
 * Registers the enemy and pickup components as kinds and the zombie state classes as state hooks;
 * the two groups go through separate calls, so a new class belongs in the matching list.
 */
#include "enemies/EnemyKinds.h"

#include "enemies/CoinItem.h"
#include "enemies/FX_GiveDamage.h"
#include "enemies/LittleZombieController.h"
#include "enemies/SMBAttack.h"
#include "enemies/SMBCreapUp.h"
#include "enemies/SMBDead.h"
#include "enemies/SMBHurt.h"
#include "enemies/SMBZombieDead.h"
#include "enemies/ZombieGun.h"
#include "platform/content/ContentRegistry.h"

namespace dm {

void RegisterEnemyKinds() {
    RegisterKinds<LittleZombieController, ZombieGun, FX_GiveDamage, CoinItem>();
    RegisterStateHooks<SMBAttack, SMBCreapUp, SMBZombieDead, SMBHurt, SMBDead>();
}

}  // namespace dm
