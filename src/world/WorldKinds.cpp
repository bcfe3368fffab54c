#include "world/WorldKinds.h"

#include "platform/content/ContentRegistry.h"
#include "world/FX_AutoDeactive.h"

namespace dm {

void RegisterWorldKinds() {
    RegisterKinds<FX_AutoDeactive>();
}

}  // namespace dm
