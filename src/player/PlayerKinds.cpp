#include "player/PlayerKinds.h"

#include "platform/content/ContentRegistry.h"
#include "player/CharacterPhysicController.h"
#include "player/HealthController.h"

namespace dm {

void RegisterPlayerKinds() {
    RegisterEnum<TypeControl>("TypeControl", {{"GlideController", TypeControl::GlideController},
                                              {"DefaultController", TypeControl::DefaultController}});
    Kind<CharacterPhysicController>()
        .Mask("layerInteract", &CharacterPhysicController::layerInteract)
        .Field("typeControl", &CharacterPhysicController::typeControl);
    Kind<HealthController>()
        .Field("MaxHealth", &HealthController::MaxHealth)
        .Field("isProtected", &HealthController::isProtected);
}

}  // namespace dm
