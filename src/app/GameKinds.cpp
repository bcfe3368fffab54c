/*
 * Calls the registration of the platform and then of each game module; RunGame and
 * CheckContentFolder do this before reading content, so that its kinds are known by then.
 */
#include "app/GameKinds.h"

#include "core/CoreKinds.h"
#include "economy/EconomyKinds.h"
#include "enemies/EnemyKinds.h"
#include "platform/content/PlatformKinds.h"
#include "player/PlayerKinds.h"
#include "social/SocialKinds.h"
#include "weapons/WeaponKinds.h"
#include "world/WorldKinds.h"

namespace dm {

void RegisterGameKinds() {
    RegisterPlatformKinds();
    RegisterCoreKinds();
    RegisterPlayerKinds();
    RegisterWeaponKinds();
    RegisterEnemyKinds();
    RegisterEconomyKinds();
    RegisterWorldKinds();
    RegisterSocialKinds();
}

}  // namespace dm
