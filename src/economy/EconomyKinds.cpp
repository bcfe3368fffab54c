#include "economy/EconomyKinds.h"

#include "economy/PurchaseMenu.h"
#include "platform/content/ContentRegistry.h"
#include "platform/ui/Ui.h"

namespace dm {

void RegisterEconomyKinds() {
    RegisterKinds<PurchaseMenu>();
}

}  // namespace dm
