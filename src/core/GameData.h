#pragma once
// The currencies and the ownership, equipment and stock of shop goods, kept in the current world's
// preference store. Nothing is refused here: callers check balances and stock before they change them.

#include <functional>
#include <string_view>

namespace dm {

// a + b, held at the 32-bit limits instead of wrapping. For balances and counters ("Zombie").
int SaturatingAdd(int a, int b);

class GameData {
public:
    GameData() = delete;

    static void AddCoin(int _value);  // a negative value spends
    static void AddCash(int _value);
    static int GetCoin();
    static int GetCash();
    static void BuyItem(std::string_view itemName, int _index, int _status);
    static int GetItemStatus(std::string_view itemName, int _index);
    static void EquipItem(std::string_view itemName, int _index, int _status);
    static int GetEquipItemStatus(std::string_view itemName, int _index);
    // Stock +1 when _status is non-zero, -1 when it is 0.
    static void SetValueItem(std::string_view itemName, int _index, int _status);
    static int GetValueItemStatus(std::string_view itemName, int _index);

    // Makes every write inside fn one all-or-nothing save (a purchase's price and goods). False when it
    // could not be saved; every value fn wrote is then back as it was.
    static bool Group(const std::function<void()>& fn);
};

}  // namespace dm
