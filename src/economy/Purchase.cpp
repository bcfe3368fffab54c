/*
 * Switches between the two tabs of the screen and trades cash for coins. Choose sets both panels
 * and both tab pictures from one flag, so exactly one side is meant to be open.
 */
#include "economy/Purchase.h"

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "economy/PurchaseMenu.h"
#include "platform/base/Log.h"
#include "platform/ui/Ui.h"
#include "social/AdsControl.h"

namespace dm {

void Purchase::Choose(bool freeStaff) {
    PlayUiClick();
    if (freeStaffPanel) freeStaffPanel->SetActive(freeStaff);
    if (coinPanel) coinPanel->SetActive(!freeStaff);
    if (freeStaffTab) freeStaffTab->sprite = freeStaff ? tabFocus : tabHiden;
    if (coinTab) coinTab->sprite = freeStaff ? tabHiden : tabFocus;
}

void Purchase::ChooseFreeStaffPanel() {
    Choose(true);
}

void Purchase::ChooseExchangePanel() {
    Choose(false);
}

void Purchase::ExchangeCoin(int value) {
    int coins = 0;
    // Only an exact match sets coins: 20 gives 600, while 15 leaves 0 and is refused below.
    for (auto [cash, c] : kRates)
        if (cash == value) coins = c;
    if (coins == 0) {
        // Any other amount would take cash for nothing, or mint it when negative.
        Log::Warning("Purchase: no exchange rate for " + std::to_string(value) + " cash");
        return;
    }
    // Too little cash ends the call quietly, before either balance is touched.
    if (GameData::GetCash() < value) return;
    const bool saved = GameData::Group([value, coins] {
        GameData::AddCash(-value);
        GameData::AddCoin(coins);
    });
    if (!saved) Log::Warning("Purchase: the exchange could not be saved; nothing was exchanged");
    // Both labels are read again even after a failed save, so they show the balances as they
    // stand.
    if (PurchaseMenu* p = purchaseMenu.get()) {
        p->UpdateCash();
        p->UpdateCoin();
    }
}

void Purchase::ShowRewardVideo() {
    PlayUiClick();
    if (AdsControl* ads = AdsControl::Instance()) ads->ShowRewardVideo();
}

}  // namespace dm
