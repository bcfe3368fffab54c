#include "core/MisionSprite.h"

#include <string>
#include <unordered_map>

#include "platform/scene/SingleInstance.h"
#include "platform/scene/World.h"

namespace dm {

namespace {
const std::unordered_map<std::string_view, int>& IconIndex() {
    // Built on first use. The box keys are spelled without the E of the mission target keys.
    static const std::unordered_map<std::string_view, int> table = [] {
        std::unordered_map<std::string_view, int> t;
        t.reserve(10);
        t.emplace("CASH", 0);
        t.emplace("CLOCK", 1);
        t.emplace("COINS", 2);
        t.emplace("FLAG", 3);
        t.emplace("GAS_BOXES", 4);
        t.emplace("GREEN_BOXS", 5);
        t.emplace("GREEN_COINS", 6);
        t.emplace("RED_BOXS", 7);
        t.emplace("ZOMBIES", 8);
        t.emplace("BOSS", 9);
        return t;
    }();
    return table;
}
}  // namespace

MisionSprite* MisionSprite::Instance() {
    MisionSprite* m = instance.get();
    return m && &m->world() == World::Current() ? m : nullptr;
}

const Sprite* MisionSprite::GetMissionIcon(std::string_view _text) const {
    if (_text.empty()) return nullptr;
    auto it = IconIndex().find(_text);
    if (it == IconIndex().end()) return nullptr;
    // Fewer pictures than keys in the scene data: the missing ones are no picture.
    const auto i = static_cast<size_t>(it->second);
    return i < missionSprite.size() ? missionSprite[i] : nullptr;
}

void MisionSprite::Awake() {
    if (!KeepFirstInstance(*this, instance)) return;
}

}  // namespace dm
