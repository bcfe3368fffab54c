#pragma once
// One row of the shop's catalogue: what it costs, in which currency, which family it belongs to,
// and the row's own buttons and labels. Its place in its family's list is its index everywhere
// (the saved goods, the icons, the hero and gun chosen for a mission).

#include <string>

#include "platform/content/EnumNames.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class Image;
class Text;

class ShopItem : public Behaviour {
    DM_KIND(ShopItem)
public:
    enum class UnitType { COIN = 0, CASH = 1 };
    enum class ItemType { HERO = 0, GUN = 1, BOOST = 2 };

    UnitType currentUnitType = UnitType::COIN;
    int unitValue = 0;  // the price
    ItemType currentItemType = ItemType::HERO;
    Ref<SceneObject> equipButton;  // its child "Text" is the button's label
    Ref<SceneObject> buyButton;
    std::string itemName;
    Ref<Text> valueText;  // items only: how many the player owns

    // What the row shows of itself, filled in by the shop when it starts.
    std::string description;
    Ref<Image> icon;
    Ref<Text> nameText;
    Ref<Text> descriptionText;
    Ref<Text> priceText;
    Ref<Image> unitIcon;

    static void Describe(auto& kind) {
        kind.Field("currentUnitType", &ShopItem::currentUnitType)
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
};

inline EnumNames<ShopItem::UnitType> NamesOf(ShopItem::UnitType) {
    return {"UnitType", {{"COIN", ShopItem::UnitType::COIN}, {"CASH", ShopItem::UnitType::CASH}}};
}
inline EnumNames<ShopItem::ItemType> NamesOf(ShopItem::ItemType) {
    return {"ItemType",
            {{"HERO", ShopItem::ItemType::HERO},
             {"GUN", ShopItem::ItemType::GUN},
             {"BOOST", ShopItem::ItemType::BOOST}}};
}

}  // namespace dm
