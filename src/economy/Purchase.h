#pragma once
// The currency screen: a free-rewards tab (the rewarded video and the social rewards) and an
// exchange tab where cash becomes coins at the fixed rates of kRates.

#include <array>
#include <utility>

#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class Image;
class PurchaseMenu;
struct Sprite;

class Purchase : public Behaviour {
    DM_KIND(Purchase)
public:
    // Cash paid, coins received.
    static constexpr std::array<std::pair<int, int>, 3> kRates{{{10, 300}, {20, 600}, {30, 900}}};

    Ref<SceneObject> freeStaffPanel;
    Ref<SceneObject> coinPanel;
    Ref<Image> freeStaffTab;
    Ref<Image> coinTab;
    const Sprite* tabFocus = nullptr;
    const Sprite* tabHiden = nullptr;
    Ref<PurchaseMenu> purchaseMenu;

    void ChooseFreeStaffPanel();
    void ChooseExchangePanel();
    // Only the amounts of the rate table are exchanged, debit and credit in one save.
    void ExchangeCoin(int value);
    void ShowRewardVideo();

    static void Describe(auto& kind) {
        kind.Field("freeStaffPanel", &Purchase::freeStaffPanel)
            .Field("coinPanel", &Purchase::coinPanel)
            .Field("freeStaffTab", &Purchase::freeStaffTab)
            .Field("coinTab", &Purchase::coinTab)
            .Field("tabFocus", &Purchase::tabFocus)
            .Field("tabHiden", &Purchase::tabHiden)
            .Field("purchaseMenu", &Purchase::purchaseMenu)
            .Op("ChooseFreeStaffPanel", &Purchase::ChooseFreeStaffPanel)
            .Op("ChooseExchangePanel", &Purchase::ChooseExchangePanel)
            .Op("ExchangeCoin", &Purchase::ExchangeCoin)
            .Op("ShowRewardVideo", &Purchase::ShowRewardVideo);
    }

    void Start() override { ChooseFreeStaffPanel(); }

private:
    void Choose(bool freeStaff);
};

}  // namespace dm
