#pragma once
// The icons of every hero, gun, consumable item and of the two currencies, by the indices of the
// saved goods. One persistent instance, made with the front end; later copies remove themselves.

#include <vector>

#include "platform/scene/Object.h"

namespace dm {

struct Sprite;

class ShopSprite : public Behaviour {
    DM_KIND(ShopSprite)
public:
    std::vector<const Sprite*> heroSprite;    // hero 0 to 3
    std::vector<const Sprite*> gunSprite;     // gun 0 to 6
    std::vector<const Sprite*> itemSprite;    // item 0 to 4
    std::vector<const Sprite*> purchaseIcon;  // 0 cash, 1 coin

    static void Describe(auto& kind) {
        kind.Field("heroSprite", &ShopSprite::heroSprite)
            .Field("gunSprite", &ShopSprite::gunSprite)
            .Field("itemSprite", &ShopSprite::itemSprite)
            .Field("purchaseIcon", &ShopSprite::purchaseIcon);
    }

    static ShopSprite* Instance();
    // An index outside the array gives no picture.
    const Sprite* GetHeroIcon(int index) const { return At(heroSprite, index); }
    const Sprite* GetGunIcon(int index) const { return At(gunSprite, index); }
    const Sprite* GetItemIcon(int index) const { return At(itemSprite, index); }
    const Sprite* GetPurchaseIcon(int index) const { return At(purchaseIcon, index); }

    void Awake() override;

private:
    static const Sprite* At(const std::vector<const Sprite*>& v, int i) {
        return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : nullptr;
    }
    static inline Ref<ShopSprite> instance;
};

}  // namespace dm
