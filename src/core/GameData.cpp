/*
 * Keeps coins, cash and the per-item numbers as integers in the current world's preference store.
 * Nothing is cached: each getter and setter builds its key and asks Prefs for the store again, so
 * a change of world changes where values go. Balances and stock change through Add, while
 * ownership and equipment are overwritten.
 */
#include "core/GameData.h"

#include <cstdint>
#include <limits>

#include "core/PrefKeys.h"
#include "platform/base/Log.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"

namespace dm {

int SaturatingAdd(int a, int b) {
    // Two 32-bit values cannot overflow a 64-bit sum, so the limits are checked after adding:
    // 2147483000 + 1000 gives 2147484000, which is returned as 2147483647.
    int64_t sum = int64_t{a} + int64_t{b};
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(sum);
}

namespace {

// Without a world there is nowhere to save; reads give 0 as for a fresh install.
PrefStore* Prefs() {
    World* w = World::Current();
    if (!w) {
        // The flag is static, so the error is logged once per process, however many reads and
        // writes follow.
        static bool told = false;
        if (!told) Log::Error("saved data used with no world running; nothing is saved");
        told = true;
        return nullptr;
    }
    return &w->prefs();
}

int Read(std::string_view key) {
    PrefStore* p = Prefs();
    return p ? p->GetInt(key) : 0;
}

void Write(std::string_view key, int value) {
    if (PrefStore* p = Prefs()) p->SetInt(key, value);
}

void Add(std::string_view key, int delta) {
    Write(key, SaturatingAdd(Read(key), delta));
}

}  // namespace

void GameData::AddCoin(int _value) {
    Add(PrefKeys::Coin, _value);
}
void GameData::AddCash(int _value) {
    Add(PrefKeys::Cash, _value);
}
int GameData::GetCoin() {
    return Read(PrefKeys::Coin);
}
int GameData::GetCash() {
    return Read(PrefKeys::Cash);
}

void GameData::BuyItem(std::string_view itemName, int _index, int _status) {
    Write(PrefKeys::Owned(itemName, _index), _status);
}
int GameData::GetItemStatus(std::string_view itemName, int _index) {
    return Read(PrefKeys::Owned(itemName, _index));
}

void GameData::EquipItem(std::string_view itemName, int _index, int _status) {
    Write(PrefKeys::Equip(itemName, _index), _status);
}
int GameData::GetEquipItemStatus(std::string_view itemName, int _index) {
    return Read(PrefKeys::Equip(itemName, _index));
}

void GameData::SetValueItem(std::string_view itemName, int _index, int _status) {
    // Any non-zero status adds exactly one, so 5 and -5 both do. There is no floor: status 0 on a
    // stock of 0 stores -1.
    Add(PrefKeys::Value(itemName, _index), _status != 0 ? 1 : -1);
}
int GameData::GetValueItemStatus(std::string_view itemName, int _index) {
    return Read(PrefKeys::Value(itemName, _index));
}

// With no world, fn is not run at all.
bool GameData::Group(const std::function<void()>& fn) {
    PrefStore* p = Prefs();
    return p ? p->Group(fn) : false;
}

}  // namespace dm
