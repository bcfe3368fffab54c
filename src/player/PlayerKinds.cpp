#include "player/PlayerKinds.h"

#include "platform/content/ContentRegistry.h"
#include "player/CharacterPhysicController.h"
#include "player/HealthController.h"

namespace dm {

void RegisterPlayerKinds() {
    RegisterKinds<CharacterPhysicController, HealthController>();
}

}  // namespace dm
