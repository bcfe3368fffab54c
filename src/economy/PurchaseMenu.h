/*
 * Declares the display that other economy screens call after they change a balance. It stores no
 * amounts itself: the update methods read them afresh, so a change made elsewhere shows only after
 * such a call.
 */
#pragma once
// The coin and cash display of the front end. Every screen that changes a balance refreshes it.

#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class Text;

class PurchaseMenu : public Behaviour {
    DM_KIND(PurchaseMenu)
public:
    Ref<Text> coinValue;
    Ref<Text> cashValue;
    // Opened and closed by the two panel methods; when it is none, they only play the click.
    Ref<SceneObject> purchasePanel;

    void UpdateCoin();
    void UpdateCash();
    void UseCoin(int value);
    void UseCash(int value);
    void ShowPurchasePanel();
    void HidenPurchasePanel();

    // The strings are separate from the C++ identifiers, so renaming a member does not change its
    // registered name.
    static void Describe(auto& kind) {
        kind.Field("coinValue", &PurchaseMenu::coinValue)
            .Field("cashValue", &PurchaseMenu::cashValue)
            .Field("purchasePanel", &PurchaseMenu::purchasePanel)
            .Op("UpdateCoin", &PurchaseMenu::UpdateCoin)
            .Op("UpdateCash", &PurchaseMenu::UpdateCash)
            .Op("UseCoin", &PurchaseMenu::UseCoin)
            .Op("UseCash", &PurchaseMenu::UseCash)
            .Op("ShowPurchasePanel", &PurchaseMenu::ShowPurchasePanel)
            .Op("HidenPurchasePanel", &PurchaseMenu::HidenPurchasePanel);
    }

    void Start() override;
};

}  // namespace dm
