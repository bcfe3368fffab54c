#include "player/PlayerKinds.h"

#include "platform/content/ContentRegistry.h"
#include "player/CharacterPhysicController.h"

namespace dm {

void RegisterPlayerKinds() {
    RegisterKinds<CharacterPhysicController>();
}

}  // namespace dm
