#include "app/GameKinds.h"

#include "core/CoreKinds.h"
#include "platform/PlatformKinds.h"
#include "player/PlayerKinds.h"
#include "social/SocialKinds.h"

namespace dm {

void RegisterGameKinds() {
    RegisterPlatformKinds();
    RegisterCoreKinds();
    RegisterPlayerKinds();
    RegisterSocialKinds();
}

}  // namespace dm
