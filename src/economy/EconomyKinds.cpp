/*
 * Registers the five component kinds of the economy in one call; a new kind has to join this type
 * list too.
 */
#include "economy/EconomyKinds.h"

#include "economy/Achievement.h"
#include "economy/Purchase.h"
#include "economy/PurchaseMenu.h"
#include "economy/ShopItem.h"
#include "economy/ShopManager.h"
#include "platform/content/ContentLibraries.h"
#include "platform/content/ContentRegistry.h"
#include "platform/ui/Ui.h"

namespace dm {

void RegisterEconomyKinds() {
    RegisterKinds<PurchaseMenu, ShopItem, ShopManager, Achievement, Purchase>();
}

}  // namespace dm
