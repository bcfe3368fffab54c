/*
 * Copies the balances held by GameData into the labels and opens or closes the purchase panel.
 */
#include "economy/PurchaseMenu.h"

#include <string>

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "platform/ui/Ui.h"

namespace dm {

void PurchaseMenu::Start() {
    UpdateCoin();
    UpdateCash();
}

void PurchaseMenu::UpdateCoin() {
    if (Text* t = coinValue.get()) t->text = std::to_string(GameData::GetCoin());
}

void PurchaseMenu::UpdateCash() {
    if (Text* t = cashValue.get()) t->text = std::to_string(GameData::GetCash());
}

// The value is added with its own sign, so 50 raises the balance and -50 lowers it. The label is
// refreshed afterwards to show the new amount.
void PurchaseMenu::UseCoin(int value) {
    GameData::AddCoin(value);
    UpdateCoin();
}

void PurchaseMenu::UseCash(int value) {
    GameData::AddCash(value);
    UpdateCash();
}

void PurchaseMenu::ShowPurchasePanel() {
    PlayUiClick();
    if (SceneObject* p = purchasePanel.get()) p->SetActive(true);
}

void PurchaseMenu::HidenPurchasePanel() {
    PlayUiClick();
    if (SceneObject* p = purchasePanel.get()) p->SetActive(false);
}

}  // namespace dm
