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

namespace {

void RegisterPurchaseMenu() {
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

void RegisterShopItem() {
    RegisterEnum<ShopItem::UnitType>(
        "UnitType", {{"COIN", ShopItem::UnitType::COIN}, {"CASH", ShopItem::UnitType::CASH}});
    RegisterEnum<ShopItem::ItemType>("ItemType", {{"HERO", ShopItem::ItemType::HERO},
                                                  {"GUN", ShopItem::ItemType::GUN},
                                                  {"BOOST", ShopItem::ItemType::BOOST}});
    Kind<ShopItem>()
        .Field("currentUnitType", &ShopItem::currentUnitType)
        .Field("unitValue", &ShopItem::unitValue)
        .Field("currentItemType", &ShopItem::currentItemType)
        .Field("equipButton", &ShopItem::equipButton)
        .Field("buyButton", &ShopItem::buyButton)
        .Field("itemName", &ShopItem::itemName)
        .Field("valueText", &ShopItem::valueText)
        .Field("description", &ShopItem::description)
        .Field("icon", &ShopItem::icon)
        .Field("nameText", &ShopItem::nameText)
        .Field("descriptionText", &ShopItem::descriptionText)
        .Field("priceText", &ShopItem::priceText)
        .Field("unitIcon", &ShopItem::unitIcon);
}

void RegisterShopManager() {
    using S = ShopManager;
    // The purchases proper (ProcessBuy...) run from BuyProduct, and the redraw every frame.
    Kind<S>()
        .Field("ListViewRoot", &S::ListViewRoot)
        .Field("heroList", &S::heroList)
        .Field("gunList", &S::gunList)
        .Field("itemList", &S::itemList)
        .Field("tabFocus", &S::tabFocus)
        .Field("tabHiden", &S::tabHiden)
        .Field("heroTab", &S::heroTab)
        .Field("gunTab", &S::gunTab)
        .Field("itemTab", &S::itemTab)
        .Field("heroDataList", &S::heroDataList)
        .Field("gunDataList", &S::gunDataList)
        .Field("itemDataList", &S::itemDataList)
        .Field("gunPurchasePanel", &S::gunPurchasePanel)
        .Field("purchaseMenu", &S::purchaseMenu)
        .Op("ChooseHeroTab", &S::ChooseHeroTab)
        .Op("ChooseGunTab", &S::ChooseGunTab)
        .Op("ChooseItemTab", &S::ChooseItemTab)
        .Op("BuyHero", &S::BuyHero)
        .Op("BuyGun", &S::BuyGun)
        .Op("BuyItem", &S::BuyItem)
        .Op("BuyProduct", &S::BuyProduct)
        .Op("EndBuy", &S::EndBuy)
        .Op("EquipHero", &S::EquipHero)
        .Op("EquipGun", &S::EquipGun)
        .Op("EquipItem", &S::EquipItem)
        .Op("QuitShop", &S::QuitShop);
}

void RegisterAchievement() {
    Kind<Achievement>()
        .Field("claimBtn", &Achievement::claimBtn)
        .Field("purchase", &Achievement::purchase)
        .Field("claimedMark", &Achievement::claimedMark)
        .Op("CheckMission", &Achievement::CheckMission)
        .Op("ResetMission", &Achievement::ResetMission)
        .Op("Claim", &Achievement::Claim)
        .Op("CloseAchievement", &Achievement::CloseAchievement);
}

void RegisterPurchase() {
    Kind<Purchase>()
        .Field("freeStaffPanel", &Purchase::freeStaffPanel)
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

}  // namespace

void RegisterEconomyKinds() {
    RegisterPurchaseMenu();
    RegisterShopItem();
    RegisterShopManager();
    RegisterAchievement();
    RegisterPurchase();
}

}  // namespace dm
