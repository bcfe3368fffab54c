#include "core/GamePanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/GameData.h"
#include "core/LevelScripts.h"
#include "core/MisionSprite.h"
#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "core/Scripts.h"
#include "core/ShopSprite.h"
#include "platform/base/Log.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/CharacterWeaponController.h"
#include "player/HealthController.h"
#include "player/Tommy.h"
#include "weapons/WeaponController.h"

namespace dm {

namespace {

using Type = MissionData::MISSION_TYPE;

enum Item { kHalfAmmo = 0, kFullAmmo = 1, kMagnet = 2, kHealth = 3, kBomb = 4 };

void ShowIcon(Image* image, const Sprite* sprite) {
    if (!image) return;
    image->SetEnabled(true);
    image->sprite = sprite;
    image->SetNativeSize();
}

// The icon table spells the box keys without the E of the missions' target keys; mission 15's
// "RED_BOXES" would otherwise show no picture of what to destroy.
std::string_view IconKey(std::string_view target) {
    return target == TargetKeys::RED_BOXES ? std::string_view("RED_BOXS") : target;
}

}  // namespace

void GamePanel::Start() {
    const MissionData& m = MissionManager::missionData;
    _currentTimer = m.missionTotalTarget;
    _secondTimer = 0;
    endGame = false;
    if (Image* icon = targetIcon.get()) {
        const MisionSprite* table = MisionSprite::Instance();
        icon->sprite = table ? table->GetMissionIcon(IconKey(m.targetName)) : nullptr;
        icon->SetEnabled(icon->sprite != nullptr);
    }
    if (const Tommy* hero = Scripts::_tommy.get())
        _weaponController = hero->object().GetComponent<CharacterWeaponController>();
    _itemList.clear();
    LoadActiveItem();
}

void GamePanel::LoadActiveItem() {
    currenItem = -1;
    for (int i = 0; i < PrefKeys::ItemCount; ++i)
        if (GameData::GetEquipItemStatus(PrefKeys::Item, i) == 1) _itemList.push_back(i);
    if (!_itemList.empty()) currenItem = _itemList.front();
}

void GamePanel::Update() {
    ShowHealth();
    ShowGun();
    ShowItem();
    ShowProgress();
    TickClock();
    CheckEnd();
}

// A scene without its hero (or a hero without parts) leaves the bar and the gun as they were.
void GamePanel::ShowHealth() {
    const Tommy* hero = Scripts::_tommy.get();
    const HealthController* h = hero ? hero->healthController.get() : nullptr;
    Image* bar = healthBar.get();
    if (!h || !bar) return;
    bar->fillAmount = h->CurrentHealth() == 0 || h->MaxHealth <= 0
                          ? 0.0f
                          : static_cast<float>(h->CurrentHealth()) / static_cast<float>(h->MaxHealth);
}

void GamePanel::ShowGun() {
    const CharacterWeaponController* inventory = _weaponController.get();
    const WeaponController* gun = inventory ? inventory->currentWeapon.get() : nullptr;
    // A weapon without a gun icon (the blade) leaves the display as it was.
    if (!gun || gun->gunIndex < 0) return;
    const ShopSprite* shop = ShopSprite::Instance();
    ShowIcon(weapponIcon.get(), shop ? shop->GetGunIcon(gun->gunIndex) : nullptr);
    if (Text* t = bulletTotalRemain.get()) t->text = std::to_string(gun->currentBullet);
}

void GamePanel::ShowItem() {
    if (currenItem == -1) {
        if (Image* i = itemIcon.get()) i->SetEnabled(false);
        if (Text* t = itemTotalRemain.get()) t->text.clear();
        return;
    }
    const ShopSprite* shop = ShopSprite::Instance();
    ShowIcon(itemIcon.get(), shop ? shop->GetItemIcon(currenItem) : nullptr);
    if (Text* t = itemTotalRemain.get())
        t->text = std::to_string(GameData::GetValueItemStatus(PrefKeys::Item, currenItem));
}

void GamePanel::ShowProgress() {
    const MissionData& m = MissionManager::missionData;
    std::string text;
    switch (m.currentMissionType) {
        case Type::DESTROY_TARGET:
            text =
                std::to_string(MissionManager::targetProgress) + "/" + std::to_string(m.missionTotalTarget);
            break;
        case Type::KEEP_TIME:
        case Type::DEFENSE:
            text = std::to_string(_currentTimer);
            break;
        case Type::RUN_DISTANCE: {
            const Tommy* hero = Scripts::_tommy.get();
            const float x = hero ? hero->object().position().x : 0.0f;
            // Whole units, and nothing for a hero left of the start (or a position beyond an int).
            _currentDistance = x >= 0 ? static_cast<int>(std::min(std::floor(x), 2147483520.0f)) : 0;
            text = std::to_string(_currentDistance) + "/" + std::to_string(m.missionTotalTarget);
            break;
        }
    }
    if (Text* t = targetTotalRemain.get()) t->text = text;
}

void GamePanel::TickClock() {
    _secondTimer += world().time().deltaTime;
    // The excess over a second is dropped: a long frame takes one second off, not more.
    if (_secondTimer >= 1.0f && _currentTimer >= 1) {
        _currentTimer -= 1;
        _secondTimer = 0;
    }
}

void GamePanel::CheckEnd() {
    const MissionData& m = MissionManager::missionData;
    const bool timed = m.currentMissionType == Type::DEFENSE || m.currentMissionType == Type::KEEP_TIME;
    const bool reached =
        !endGame && ((_currentTimer <= 0 && timed) || _currentDistance >= m.missionTotalTarget);
    // A mission already lost stays lost: the clock or the distance no longer calls the helicopter.
    if (!reached || MissionManager::missionLost) return;
    Log::Info("OK");
    endGame = true;
    if (LevelScripts* level = Scripts::levelScript.get()) level->HelicopterAppear();
}

void GamePanel::UseItem() {
    if (currenItem == -1) return;
    // The effect comes first: a carried item with no stock left still works once, then is dropped.
    Tommy* hero = Scripts::_tommy.get();
    CharacterWeaponController* inventory = _weaponController.get();
    switch (currenItem) {
        case kHalfAmmo:
            if (inventory) inventory->ReLoadBullet(0.5f);
            break;
        case kFullAmmo:
            if (inventory) inventory->ReLoadBullet(1.0f);
            break;
        case kMagnet:
            if (hero) hero->magnetCoin = true;
            break;
        case kHealth:
            if (hero) hero->ReLoadHealth();
            break;
        case kBomb:
            if (hero) hero->GenBomb();
            break;
        default:
            break;
    }
    // One save: a game closed in between would leave the item carried with no stock, used once more
    // for free. A stock at or below zero is dropped; below zero it would be used for free for ever.
    bool dropped = false;
    GameData::Group([&] {
        if (GameData::GetValueItemStatus(PrefKeys::Item, currenItem) > 0)
            GameData::SetValueItem(PrefKeys::Item, currenItem, 0);
        dropped = GameData::GetValueItemStatus(PrefKeys::Item, currenItem) <= 0;
        if (dropped) {
            GameData::BuyItem(PrefKeys::Item, currenItem, 0);
            GameData::EquipItem(PrefKeys::Item, currenItem, 0);
        }
    });
    if (dropped) {
        _itemList.clear();
        LoadActiveItem();
    }
}

void GamePanel::ChangeItem(int _next) {
    if (_itemList.size() < 2) return;
    const auto at = std::find(_itemList.begin(), _itemList.end(), currenItem);
    const int last = static_cast<int>(_itemList.size()) - 1;
    int i = at == _itemList.end() ? 0 : static_cast<int>(at - _itemList.begin());
    if (_next >= 1 && i != last)
        i += _next;
    else if (_next < 0 && i >= 1)
        i += _next;
    // A step of more than one stops at the end of the list instead of leaving it.
    i = std::clamp(i, 0, last);
    currenItem = _itemList[static_cast<size_t>(i)];
}

void GamePanel::SwapWeapon() {
    if (CharacterWeaponController* inventory = _weaponController.get()) inventory->SwitchWeapon();
}

}  // namespace dm
