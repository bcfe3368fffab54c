#include "core/CoreKinds.h"

#include "core/FrontEndKinds.h"
#include "core/UIState.h"
#include "platform/ContentRegistry.h"

namespace dm {

void RegisterCoreKinds() {
    Kind<UIState>();
    RegisterFrontEndKinds();
}

}  // namespace dm
