#pragma once
// The mission's heads-up display: the hero's health, the current gun and its rounds, the selected
// consumable and its stock, and the objective's progress. It keeps the mission clock and measures
// the distance, and so calls the helicopter when a timed or distance mission is won. Its controls
// use the selected consumable, step through the carried ones and swap weapons.

#include <vector>

#include "platform/scene/Object.h"

namespace dm {

class CharacterWeaponController;
class Image;
class Text;

class GamePanel : public Behaviour {
    DM_KIND(GamePanel)
public:
    Ref<Image> weapponIcon;
    Ref<Text> bulletTotalRemain;
    Ref<Image> itemIcon;
    Ref<Text> itemTotalRemain;
    Ref<Image> targetIcon;
    Ref<Text> targetTotalRemain;
    Ref<Image> healthBar;
    int _currentTimer = 0;     // whole seconds left
    int _currentDistance = 0;  // whole units covered
    float _secondTimer = 0;    // towards the next tick of the clock
    bool endGame = false;      // the helicopter has been called
    Ref<CharacterWeaponController> _weaponController;
    std::vector<int> _itemList;  // carried consumables, ascending
    int currenItem = -1;         // selected consumable, -1 for none

    static void Describe(auto& kind) {
        kind.Field("weapponIcon", &GamePanel::weapponIcon)
            .Field("bulletTotalRemain", &GamePanel::bulletTotalRemain)
            .Field("itemIcon", &GamePanel::itemIcon)
            .Field("itemTotalRemain", &GamePanel::itemTotalRemain)
            .Field("targetIcon", &GamePanel::targetIcon)
            .Field("targetTotalRemain", &GamePanel::targetTotalRemain)
            .Field("healthBar", &GamePanel::healthBar)
            .Op("UseItem", &GamePanel::UseItem)
            .Op("ChangeItem", &GamePanel::ChangeItem)
            .Op("SwapWeapon", &GamePanel::SwapWeapon);
    }

    void UseItem();
    void ChangeItem(int _next);
    void SwapWeapon();
    void LoadActiveItem();

    void Start() override;
    void Update() override;

private:
    void ShowHealth();
    void ShowGun();
    void ShowItem();
    void ShowProgress();
    void TickClock();
    void CheckEnd();
};

}  // namespace dm
