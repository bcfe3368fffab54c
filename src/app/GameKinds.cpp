#include "app/GameKinds.h"

#include "core/CoreKinds.h"
#include "economy/EconomyKinds.h"
#include "platform/PlatformKinds.h"
#include "player/PlayerKinds.h"

namespace dm {

void RegisterGameKinds() {
    RegisterPlatformKinds();
    RegisterCoreKinds();
    RegisterPlayerKinds();
    RegisterEconomyKinds();
}

}  // namespace dm
