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
    Ref<SceneObject> purchasePanel;

    void UpdateCoin();
    void UpdateCash();
    void UseCoin(int value);
    void UseCash(int value);
    void ShowPurchasePanel();
    void HidenPurchasePanel();

    void Start() override;
};

}  // namespace dm
