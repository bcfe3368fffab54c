#pragma once
// The shop panel: three tabs of heroes, guns and items over one scroll view, a confirmation panel
// for the chosen row, and the purchase. Every bought, equipped and count flag is in the save and is
// read back each frame to redraw the rows.

#include <string_view>
#include <vector>

#include "economy/ShopItem.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class Image;
class PurchaseMenu;
struct Sprite;

class ShopManager : public Behaviour {
    DM_KIND(ShopManager)
public:
    Ref<SceneObject> ListViewRoot;  // has the scroll view
    Ref<SceneObject> heroList;
    Ref<SceneObject> gunList;
    Ref<SceneObject> itemList;
    const Sprite* tabFocus = nullptr;
    const Sprite* tabHiden = nullptr;
    Ref<Image> heroTab;
    Ref<Image> gunTab;
    Ref<Image> itemTab;
    std::vector<Ref<ShopItem>> heroDataList;
    std::vector<Ref<ShopItem>> gunDataList;
    std::vector<Ref<ShopItem>> itemDataList;
    Ref<ShopItem> itemSelect;
    Ref<SceneObject> gunPurchasePanel;  // the confirmation panel of all three families
    int currentItemIndex = 0;
    Ref<PurchaseMenu> purchaseMenu;

    void ChooseHeroTab();
    void ChooseGunTab();
    void ChooseItemTab();
    void BuyHero(int index);
    void BuyGun(int index);
    void BuyItem(int index);
    void BuyProduct();
    void EndBuy();
    void EquipHero(int index);
    void EquipGun(int index);
    void EquipItem(int index);
    void QuitShop();
    void UpdateShopInfo();

    void ProcessBuyHero();
    void ProcessBuyGun();
    void ProcessBuyItem();

    enum class BuyResult { Bought, TooPoor, AlreadyOwned, Refused, NotSaved };
    // One purchase, all or nothing: the goods, the debit and the stock are one save, after the
    // checks. Heroes and guns already owned are not sold again; items are stocked (count + 1).
    static BuyResult BuyGoods(std::string_view kind, int index, ShopItem::UnitType unit, int price,
                              bool stocked);

    // The purchases proper (ProcessBuy...) run from BuyProduct, and the redraw every frame.
    static void Describe(auto& kind) {
        kind.Field("ListViewRoot", &ShopManager::ListViewRoot)
            .Field("heroList", &ShopManager::heroList)
            .Field("gunList", &ShopManager::gunList)
            .Field("itemList", &ShopManager::itemList)
            .Field("tabFocus", &ShopManager::tabFocus)
            .Field("tabHiden", &ShopManager::tabHiden)
            .Field("heroTab", &ShopManager::heroTab)
            .Field("gunTab", &ShopManager::gunTab)
            .Field("itemTab", &ShopManager::itemTab)
            .Field("heroDataList", &ShopManager::heroDataList)
            .Field("gunDataList", &ShopManager::gunDataList)
            .Field("itemDataList", &ShopManager::itemDataList)
            .Field("gunPurchasePanel", &ShopManager::gunPurchasePanel)
            .Field("purchaseMenu", &ShopManager::purchaseMenu)
            .Op("ChooseHeroTab", &ShopManager::ChooseHeroTab)
            .Op("ChooseGunTab", &ShopManager::ChooseGunTab)
            .Op("ChooseItemTab", &ShopManager::ChooseItemTab)
            .Op("BuyHero", &ShopManager::BuyHero)
            .Op("BuyGun", &ShopManager::BuyGun)
            .Op("BuyItem", &ShopManager::BuyItem)
            .Op("BuyProduct", &ShopManager::BuyProduct)
            .Op("EndBuy", &ShopManager::EndBuy)
            .Op("EquipHero", &ShopManager::EquipHero)
            .Op("EquipGun", &ShopManager::EquipGun)
            .Op("EquipItem", &ShopManager::EquipItem)
            .Op("QuitShop", &ShopManager::QuitShop);
    }

    void Start() override;
    void Update() override { UpdateShopInfo(); }

private:
    const std::vector<Ref<ShopItem>>& List(ShopItem::ItemType family) const;
    void ChooseTab(ShopItem::ItemType family);
    void OpenConfirm(ShopItem::ItemType family, int index);
    void ProcessBuy(ShopItem::ItemType family);
    void FillRows();
};

}  // namespace dm
