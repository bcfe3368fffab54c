#include "world/WorldKinds.h"

#include "platform/content/ContentRegistry.h"
#include "world/FX_AutoDeactive.h"

namespace dm {

void RegisterWorldKinds() {
    Kind<FX_AutoDeactive>()
        .Field("timeAlive", &FX_AutoDeactive::timeAlive)
        .Field("explosionSound", &FX_AutoDeactive::explosionSound);
}

}  // namespace dm
