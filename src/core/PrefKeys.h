#pragma once
// Every key of the saved game, spelled once. All values are integers and a key never written reads 0.

#include <string>
#include <string_view>

namespace dm::PrefKeys {

inline constexpr std::string_view Coin = "Coin";                      // coin balance
inline constexpr std::string_view Cash = "Cash";                      // cash balance
inline constexpr std::string_view StartShop = "StartShop";            // 1 = first-run gift given
inline constexpr std::string_view CurrentMission = "CurrentMission";  // 1..18, chosen on the map
inline constexpr std::string_view Zombie = "Zombie";                  // lifetime count of ordinary kills
inline constexpr std::string_view Music = "Music";                    // 1 = music off (0, the default, is on)
inline constexpr std::string_view Sound = "Sound";                    // 1 = sound effects off
inline constexpr std::string_view Share = "Share";                    // 1 = share reward paid
inline constexpr std::string_view Invite = "Invite";                  // 1 = invite reward paid
// How far music and effects are turned down, in percent: 0 (the default) is full volume. Apart from
// the on/off switches above, so those keep their meaning.
inline constexpr std::string_view MusicVolumeDown = "MusicVolumeDown";
inline constexpr std::string_view SoundVolumeDown = "SoundVolumeDown";

// Shop families and how many indices each has.
inline constexpr std::string_view Gun = "gun";
inline constexpr std::string_view Hero = "hero";
inline constexpr std::string_view Item = "item";
inline constexpr int GunCount = 7;
inline constexpr int HeroCount = 4;
inline constexpr int ItemCount = 5;
inline constexpr int MissionCount = 18;
inline constexpr int AchieveCount = 6;

// "Mission" + number: 1 = mission completed.
inline std::string Mission(int number) {
    return "Mission" + std::to_string(number);
}
// "Achieve" + number: 1 = achievement reward claimed.
inline std::string Achieve(int number) {
    return "Achieve" + std::to_string(number);
}

// family + "_" + index: 1 = owned (gun_3).
inline std::string Owned(std::string_view family, int index) {
    std::string key(family);
    key += '_';
    key += std::to_string(index);
    return key;
}
// "equip_" + family + "_" + index: 1 = equipped (equip_hero_0).
inline std::string Equip(std::string_view family, int index) {
    return "equip_" + Owned(family, index);
}
// "value_" + family + "_" + index: stock of a consumable (value_item_2).
inline std::string Value(std::string_view family, int index) {
    return "value_" + Owned(family, index);
}

}  // namespace dm::PrefKeys
