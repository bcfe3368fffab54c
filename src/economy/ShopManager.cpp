/*
 * Runs the shop: shows one of three lists of rows, opens a confirmation panel for a chosen row,
 * sells it, and switches what is equipped. OpenConfirm stores the chosen row and its index
 * together; BuyProduct picks the family from the row's own type, ProcessBuy matches both against
 * that family's list, and BuyGoods makes the checks and the save. A row's place in its list is
 * also its icon index and its number in the save, so reordering a list changes which saved flags a
 * row shows. Purchases and equips only write the save; UpdateShopInfo reads it back to redraw.
 */
#include "economy/ShopManager.h"

#include <string>

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "core/ShopSprite.h"
#include "economy/PurchaseMenu.h"
#include "platform/base/Log.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {

// Gives the key under which GameData keeps a family's flags; BOOST goods are kept under Item. A
// value that matches no case gets an empty view.
std::string_view KindOf(ShopItem::ItemType family) {
    switch (family) {
        case ShopItem::ItemType::HERO:
            return PrefKeys::Hero;
        case ShopItem::ItemType::GUN:
            return PrefKeys::Gun;
        case ShopItem::ItemType::BOOST:
            return PrefKeys::Item;
    }
    return {};
}

void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

// A missing button, "Text" child or Text component just leaves the label unset, so callers need no
// checks of their own.
void SetLabel(const Ref<SceneObject>& button, const char* text) {
    if (!button) return;
    if (SceneObject* label = button->FindChild("Text"))
        if (Text* t = label->GetComponent<Text>()) t->text = text;
}

// Null if the panel, the path or the component is missing. OpenConfirm tests each result, so a
// panel that lacks one part still gets the others filled.
template <class T>
T* Part(const Ref<SceneObject>& panel, std::string_view path) {
    SceneObject* o = panel ? panel->FindChild(path) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
}

const Sprite* IconOf(ShopItem::ItemType family, int index) {
    const ShopSprite* s = ShopSprite::Instance();
    if (!s) return nullptr;
    switch (family) {
        case ShopItem::ItemType::HERO:
            return s->GetHeroIcon(index);
        case ShopItem::ItemType::GUN:
            return s->GetGunIcon(index);
        case ShopItem::ItemType::BOOST:
            return s->GetItemIcon(index);
    }
    return nullptr;
}

// The cash icon is index 0 of the table, the coin icon index 1.
const Sprite* UnitIcon(ShopItem::UnitType unit) {
    // Every unit other than CASH gets the coin icon here, while BuyGoods refuses a unit that is
    // neither CASH nor COIN.
    const ShopSprite* s = ShopSprite::Instance();
    return s ? s->GetPurchaseIcon(unit == ShopItem::UnitType::CASH ? 0 : 1) : nullptr;
}

}  // namespace

void ShopManager::Start() {
    FillRows();
    ChooseHeroTab();
}

const std::vector<Ref<ShopItem>>& ShopManager::List(ShopItem::ItemType family) const {
    switch (family) {
        case ShopItem::ItemType::GUN:
            return gunDataList;
        case ShopItem::ItemType::BOOST:
            return itemDataList;
        // HERO leaves the switch for the final return, which also serves a value outside the enum,
        // so there is always a real vector to refer to.
        case ShopItem::ItemType::HERO:
            break;
    }
    return heroDataList;
}

// Called once, from Start. Names, descriptions, prices and icons are not redrawn later, so
// changing a row's data afterwards needs another call; only ownership, equip labels and item
// counts follow the save.
void ShopManager::FillRows() {
    for (ShopItem::ItemType family :
         {ShopItem::ItemType::HERO, ShopItem::ItemType::GUN, ShopItem::ItemType::BOOST}) {
        const auto& list = List(family);
        for (size_t i = 0; i < list.size(); ++i) {
            ShopItem* row = list[i].get();
            // An empty slot is skipped but still uses up its index: with slot 1 empty, the third
            // row keeps icon 2 and save number 2.
            if (!row) continue;
            if (row->icon) row->icon->sprite = IconOf(family, static_cast<int>(i));
            if (row->nameText) row->nameText->text = row->itemName;
            if (row->descriptionText) row->descriptionText->text = row->description;
            if (row->priceText) row->priceText->text = std::to_string(row->unitValue);
            if (row->unitIcon) row->unitIcon->sprite = UnitIcon(row->currentUnitType);
        }
    }
}

void ShopManager::ChooseTab(ShopItem::ItemType family) {
    PlayUiClick();
    // Must stay a reference to the member itself: the loop below compares addresses to find the
    // list to show, and a copy would match none, hiding all three.
    const Ref<SceneObject>& chosen = family == ShopItem::ItemType::HERO  ? heroList
                                     : family == ShopItem::ItemType::GUN ? gunList
                                                                         : itemList;
    if (ListViewRoot && chosen)
        if (auto* scroll = ListViewRoot->GetComponent<ScrollRect>()) {
            scroll->content = chosen->GetComponent<RectTransform>();
            if (scroll->content) scroll->content->anchoredPosition = {0, 0};  // a new list starts at its top
        }
    for (const Ref<SceneObject>* l : {&heroList, &gunList, &itemList})
        SetShown(*l, l == &chosen);
    // Indexed by the numeric value of the family, so the order here has to follow the order of
    // ShopItem::ItemType.
    const Ref<Image>* tabs[] = {&heroTab, &gunTab, &itemTab};
    for (int i = 0; i < 3; ++i)
        if (*tabs[i]) (*tabs[i])->sprite = i == static_cast<int>(family) ? tabFocus : tabHiden;
}

void ShopManager::ChooseHeroTab() {
    ChooseTab(ShopItem::ItemType::HERO);
}
void ShopManager::ChooseGunTab() {
    ChooseTab(ShopItem::ItemType::GUN);
}
void ShopManager::ChooseItemTab() {
    ChooseTab(ShopItem::ItemType::BOOST);
}

// Ownership decides between the two buttons for heroes and guns: exactly one of them is shown.
// Items go by count instead: at 0 only the buy button shows, at 2 both show and the count reads
// "2".
void ShopManager::UpdateShopInfo() {
    if (purchaseMenu) {
        purchaseMenu->UpdateCoin();
        purchaseMenu->UpdateCash();
    }
    for (size_t i = 0; i < heroDataList.size(); ++i) {
        ShopItem* row = heroDataList[i].get();
        if (!row) continue;
        const int index = static_cast<int>(i);
        const bool owned = GameData::GetItemStatus(PrefKeys::Hero, index) != 0;
        SetShown(row->equipButton, owned);
        SetShown(row->buyButton, !owned);
        if (owned)
            SetLabel(row->equipButton,
                     GameData::GetEquipItemStatus(PrefKeys::Hero, index) != 0 ? "selected" : "select");
    }
    for (size_t i = 0; i < gunDataList.size(); ++i) {
        ShopItem* row = gunDataList[i].get();
        if (!row) continue;
        const int index = static_cast<int>(i);
        const bool owned = GameData::GetItemStatus(PrefKeys::Gun, index) != 0;
        SetShown(row->equipButton, owned);
        SetShown(row->buyButton, !owned);
        if (owned)
            SetLabel(row->equipButton,
                     GameData::GetEquipItemStatus(PrefKeys::Gun, index) != 0 ? "equiped" : "equip");
    }
    for (size_t i = 0; i < itemDataList.size(); ++i) {
        ShopItem* row = itemDataList[i].get();
        if (!row) continue;
        const int index = static_cast<int>(i);
        const int count = GameData::GetValueItemStatus(PrefKeys::Item, index);
        if (row->valueText) row->valueText->text = std::to_string(count);
        // Items can be bought again while some are owned.
        SetShown(row->equipButton, count != 0);
        SetShown(row->buyButton, true);
        if (count != 0)
            SetLabel(row->equipButton,
                     GameData::GetEquipItemStatus(PrefKeys::Item, index) != 0 ? "equiped" : "equip");
    }
}

void ShopManager::OpenConfirm(ShopItem::ItemType family, int index) {
    const auto& list = List(family);
    // Checked before anything changes, so a bad index or an empty slot leaves an open panel and
    // the earlier selection as they were.
    if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[static_cast<size_t>(index)]) return;
    PlayUiClick();
    SetShown(gunPurchasePanel, true);
    itemSelect = list[static_cast<size_t>(index)];
    if (auto* icon = Part<Image>(gunPurchasePanel, "Item/Icon")) {
        icon->sprite = IconOf(family, index);
        icon->SetNativeSize();
    }
    if (auto* cash = Part<Image>(gunPurchasePanel, "CashIcon")) {
        cash->sprite = UnitIcon(itemSelect->currentUnitType);
        cash->SetNativeSize();
    }
    if (auto* name = Part<Text>(gunPurchasePanel, "Item/name")) name->text = itemSelect->itemName;
    if (auto* value = Part<Text>(gunPurchasePanel, "cashValue"))
        value->text = std::to_string(itemSelect->unitValue);
    // Belongs with itemSelect above: ProcessBuy sells only if the row at this index is the
    // selected one, so the two must be set together.
    currentItemIndex = index;
}

void ShopManager::BuyHero(int index) {
    OpenConfirm(ShopItem::ItemType::HERO, index);
}
void ShopManager::BuyGun(int index) {
    OpenConfirm(ShopItem::ItemType::GUN, index);
}
void ShopManager::BuyItem(int index) {
    OpenConfirm(ShopItem::ItemType::BOOST, index);
}

void ShopManager::BuyProduct() {
    PlayUiClick();
    ShopItem* row = itemSelect.get();
    if (!row) return;  // no row chosen: nothing to confirm
    // The row's own type picks the family, as the one confirmation panel serves all three and does
    // not record which list it was opened from.
    switch (row->currentItemType) {
        case ShopItem::ItemType::HERO:
            ProcessBuyHero();
            break;
        case ShopItem::ItemType::GUN:
            ProcessBuyGun();
            break;
        case ShopItem::ItemType::BOOST:
            ProcessBuyItem();
            break;
    }
}

void ShopManager::ProcessBuyHero() {
    ProcessBuy(ShopItem::ItemType::HERO);
}
void ShopManager::ProcessBuyGun() {
    ProcessBuy(ShopItem::ItemType::GUN);
}
void ShopManager::ProcessBuyItem() {
    ProcessBuy(ShopItem::ItemType::BOOST);
}

void ShopManager::ProcessBuy(ShopItem::ItemType family) {
    PlayUiClick();
    const auto& list = List(family);
    // The index may come from a different list than this family's. If a row at index 2 of the gun
    // list were typed HERO, this would look at hero 2, find it is not the selected row and sell
    // nothing.
    if (currentItemIndex < 0 || static_cast<size_t>(currentItemIndex) >= list.size()) return;
    ShopItem* row = list[static_cast<size_t>(currentItemIndex)].get();
    // Only the row whose panel is open is sold.
    if (!row || row != itemSelect.get()) return;
    switch (BuyGoods(KindOf(family), currentItemIndex, row->currentUnitType, row->unitValue,
                     family == ShopItem::ItemType::BOOST)) {
        case BuyResult::Bought:
        // Goods that are already owned close the panel just like a sale, but without a debit.
        case BuyResult::AlreadyOwned:
            EndBuy();
            break;
        case BuyResult::NotSaved:
            Log::Warning("ShopManager: the purchase could not be saved; nothing was bought");
            break;
        case BuyResult::TooPoor:
        case BuyResult::Refused:
            break;  // the panel stays open
    }
}

ShopManager::BuyResult ShopManager::BuyGoods(std::string_view kind, int index, ShopItem::UnitType unit,
                                             int price, bool stocked) {
    const bool cash = unit == ShopItem::UnitType::CASH;
    // A negative price would turn the debit into a credit: at -50, AddCash(-price) would add 50. A
    // price of 0 is allowed.
    if (price < 0 || (!cash && unit != ShopItem::UnitType::COIN)) return BuyResult::Refused;
    // Comes before the balance check, so owned goods give AlreadyOwned even when the player could
    // not afford them. Stocked goods skip it, since they can be bought repeatedly.
    if (!stocked && GameData::GetItemStatus(kind, index) != 0) return BuyResult::AlreadyOwned;
    // Having exactly the price is enough: with 50 cash a price of 50 passes and leaves 0, while a
    // price of 51 gives TooPoor.
    if ((cash ? GameData::GetCash() : GameData::GetCoin()) < price) {
        Log::Info(cash ? "no enough cash" : "no enough coin");
        return BuyResult::TooPoor;
    }
    // Goods, debit and stock belong in one group so that a save can't hold the goods without the
    // payment or the reverse. Any further write that is part of a purchase goes inside this
    // lambda.
    const bool saved = GameData::Group([&] {
        GameData::BuyItem(kind, index, 1);
        if (cash)
            GameData::AddCash(-price);
        else
            GameData::AddCoin(-price);
        if (stocked) GameData::SetValueItem(kind, index, 1);
    });
    return saved ? BuyResult::Bought : BuyResult::NotSaved;
}

void ShopManager::EndBuy() {
    PlayUiClick();
    SetShown(gunPurchasePanel, false);
}

void ShopManager::EquipHero(int index) {
    PlayUiClick();
    if (index < 0 || index >= PrefKeys::HeroCount) return;
    // Choosing the current hero again changes nothing; unlike guns and items, a hero can't be
    // switched off, only replaced by another.
    if (GameData::GetEquipItemStatus(PrefKeys::Hero, index) != 0) return;
    // Only an owned hero can be chosen, and exactly one is chosen even if the save is cut short.
    if (GameData::GetItemStatus(PrefKeys::Hero, index) == 0) return;
    GameData::Group([index] {
        // Writes every hero's flag, not just the old and new ones, so stray flags are cleared too:
        // choosing hero 2 sets 2 to 1 and all others to 0.
        for (int h = 0; h < PrefKeys::HeroCount; ++h)
            GameData::EquipItem(PrefKeys::Hero, h, h == index ? 1 : 0);
    });
}

// Toggles this gun alone and leaves the other guns' flags as they are, so several can be equipped
// at once. Ownership matters only for switching on; an equipped gun can always be taken off.
void ShopManager::EquipGun(int index) {
    PlayUiClick();
    if (index < 0 || index >= PrefKeys::GunCount) return;
    const bool on = GameData::GetEquipItemStatus(PrefKeys::Gun, index) != 0;
    if (!on && GameData::GetItemStatus(PrefKeys::Gun, index) == 0) return;  // not owned
    GameData::EquipItem(PrefKeys::Gun, index, on ? 0 : 1);
}

// Toggles like EquipGun, but switching on needs a count above zero rather than an ownership flag.
// An item that has run out while equipped can still be switched off.
void ShopManager::EquipItem(int index) {
    PlayUiClick();
    if (index < 0 || index >= PrefKeys::ItemCount) return;
    const bool on = GameData::GetEquipItemStatus(PrefKeys::Item, index) != 0;
    if (!on && GameData::GetValueItemStatus(PrefKeys::Item, index) <= 0) return;  // none in stock
    GameData::EquipItem(PrefKeys::Item, index, on ? 0 : 1);
}

void ShopManager::QuitShop() {
    object().SetActive(false);
    PlayUiClick();
}

}  // namespace dm
