#include "economy/EconomyKinds.h"

#include "economy/PurchaseMenu.h"
#include "platform/content/ContentRegistry.h"
#include "platform/ui/Ui.h"

namespace dm {

void RegisterEconomyKinds() {
    Kind<PurchaseMenu>()
        .Field("coinValue", &PurchaseMenu::coinValue)
        .Field("cashValue", &PurchaseMenu::cashValue)
        .Field("purchasePanel", &PurchaseMenu::purchasePanel)
        .Op("UpdateCoin", &PurchaseMenu::UpdateCoin)
        .Op("UpdateCash", &PurchaseMenu::UpdateCash)
        .Op("UseCoin", &PurchaseMenu::UseCoin)
        .Op("UseCash", &PurchaseMenu::UseCash)
        .Op("ShowPurchasePanel", &PurchaseMenu::ShowPurchasePanel)
        .Op("HidenPurchasePanel", &PurchaseMenu::HidenPurchasePanel);
}

}  // namespace dm
