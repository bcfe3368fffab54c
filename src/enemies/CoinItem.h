#pragma once
// A pickup on the street: a gold coin, a green coin or cash. The hero collects it by touching it;
// it flies to the hero while the hero's coin magnet is on, and always in defence missions.

#include "platform/content/EnumNames.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/Object.h"

namespace dm {

class CoinItem : public Behaviour {
    DM_KIND(CoinItem)
public:
    enum class NameCoin { GOLD_COIN = 0, GREEN_COIN = 1, CASH = 2 };

    static constexpr float kMagnetSpeed = 5;  // units per second

    NameCoin currentCoinType = NameCoin::GOLD_COIN;

    static void Describe(auto& kind) { kind.Field("currentCoinType", &CoinItem::currentCoinType); }

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    Runtime<bool> collected_;  // one pickup counts once, however many of the hero's colliders touch it
};

inline EnumNames<CoinItem::NameCoin> NamesOf(CoinItem::NameCoin) {
    using N = CoinItem::NameCoin;
    return {"NameCoin", {{"GOLD_COIN", N::GOLD_COIN}, {"GREEN_COIN", N::GREEN_COIN}, {"CASH", N::CASH}}};
}

}  // namespace dm
