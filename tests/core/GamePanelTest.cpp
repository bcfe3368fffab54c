/*
 * Plays missions with a HUD panel attached and checks what it shows and when it ends the mission.
 * A test prepares the hero and the saved items first, enters through EnterWithHud and steps twice
 * so that the panel has started; then it changes the game's state, steps and reads the labels and
 * pictures. The panel also takes the item and weapon actions, whose effects are checked on the
 * hero and in the saved data.
 */
#include <string>
#include <vector>

#include "CaseName.h"
#include "core/GamePanel.h"
#include "core/MisionSprite.h"
#include "core/MissionFlowTest.h"
#include "economy/EconomyKit.h"
#include "platform/render/Sprite.h"
#include "player/CharacterWeaponController.h"
#include "player/HealthController.h"
#include "weapons/WeaponController.h"

namespace dm {
namespace {

// The mission scene with the HUD's labels and pictures.
class Hud : public test::MissionScene {
protected:
    // Call it after Carry and ArmTommy, whose items and hero parts the mission starts with. The
    // panel is wired up on return but has not started; that takes the Step(2) that follows in the
    // tests.
    void EnterWithHud(int mission) {
        Enter(mission);
        panel = hud->AddComponent<GamePanel>();
        auto text = [&](const char* name) { return w.CreateObject(name, hud)->AddComponent<Text>(); };
        auto image = [&](const char* name) { return w.CreateObject(name, hud)->AddComponent<Image>(); };
        panel->targetTotalRemain = progress = text("Progress");
        panel->itemTotalRemain = stock = text("Stock");
        panel->bulletTotalRemain = rounds = text("Rounds");
        panel->itemIcon = itemIcon = image("ItemIcon");
        panel->targetIcon = image("TargetIcon");
        panel->weapponIcon = gunIcon = image("GunIcon");
        panel->healthBar = health = image("Health");
    }
    SceneObject* Hero() const { return level->spawnedHero.get(); }
    // Tommy's template gets 100 hit points and an inventory of the blade and gun 3 (25 rounds).
    void ArmTommy() {
        // The template is changed, not a hero: the hero spawned for the mission has these parts,
        // and Gun() finds the weapon again by its child's name.
        SceneObject* t = heroTemplates[0];
        t->AddComponent<HealthController>()->MaxHealth = 100;
        auto* inventory = t->AddComponent<CharacterWeaponController>();
        auto weapon = [&](const char* name, int gunIndex) {
            auto* wc = w.CreateObject(name, t)->AddComponent<WeaponController>();
            wc->gunIndex = gunIndex;
            wc->bulletMax = 25;
            return wc;
        };
        inventory->totalWeapons = {weapon("Blade", -1), weapon("Gun", 3)};
        GameData::EquipItem("gun", 3, 1);
    }
    Tommy* Avatar() const { return Hero()->GetComponent<Tommy>(); }
    WeaponController* Gun() const { return Hero()->FindChild("Gun")->GetComponent<WeaponController>(); }
    // Adding 0.5 rounds to the nearest frame: 1.02 s is 61.2 and gives 61 frames, 1.1 s gives 66.
    void Seconds(double s) { Step(static_cast<int>(s * 60 + 0.5)); }
    void Carry(std::vector<std::pair<int, int>> itemsAndStocks) {
        for (auto [item, units] : itemsAndStocks) {
            GameData::BuyItem("item", item, 1);
            GameData::EquipItem("item", item, 1);
            // Written to the store directly, because SetValueItem moves the stock by one unit per
            // call and cannot set a given number.
            prefs.SetInt(PrefKeys::Value("item", item), units);
        }
    }

    // These point at the panel's own parts. Each EnterWithHud sets them anew, so don't use them
    // between leaving a scene and entering the next.
    GamePanel* panel = nullptr;
    Text* rounds = nullptr;
    Image* gunIcon = nullptr;
    Image* health = nullptr;
    Text* progress = nullptr;
    Text* stock = nullptr;
    Image* itemIcon = nullptr;
};

TEST_F(Hud, TheClockCountsDownInPlayStopsWhilePausedAndCallsTheHelicopterOnceAtZero) {
    EnterWithHud(2);
    Step(2);  // the bootstrap shows the HUD, which starts on the next tick
    EXPECT_EQ(progress->text, "60");
    // 61 frames, one more than a second's 60, so that rounding in the summed frame times cannot
    // leave the tick one frame short.
    Seconds(1.02);
    EXPECT_EQ(progress->text, "59");
    screens->PauseGame();
    Seconds(10);
    EXPECT_EQ(progress->text, "59");
    screens->Resume();
    // The excess over each second is dropped, so a second of the clock takes a whole number of
    // frames: 59 more seconds take a little over 59 s of play.
    int frames = 0;
    while (panel->_currentTimer > 0 && frames < 70 * 60) {
        EXPECT_EQ(Count("Clear"), 0);
        Step();
        ++frames;
    }
    // Each of the 59 seconds takes 60 or 61 frames: 3540 to 3599 in all.
    EXPECT_GE(frames, 59 * 60);
    EXPECT_LE(frames, 59 * 61);
    EXPECT_EQ(progress->text, "1") << "shown before the tick";
    Step();
    EXPECT_EQ(progress->text, "0");
    EXPECT_TRUE(panel->endGame);
    EXPECT_EQ(Count("Clear"), 1);
    Seconds(3);
    EXPECT_EQ(Count("Clear"), 1) << "once";
    EXPECT_EQ(Count("OK"), 1);
}

TEST_F(Hud, ALongFrameTakesOneSecondOffTheClock) {
    EnterWithHud(3);
    Step(2);
    // One frame of 1.7 s takes the clock from 60 to 59. The other 0.7 s is dropped, so the next
    // frame does not take off a second one.
    w.Step(1.7f);
    Step(1);
    EXPECT_EQ(panel->_currentTimer, 59);
}

TEST_F(Hud, DistanceIsTheHerosWholePositionAndReachingTheGoalCallsTheHelicopter) {
    EnterWithHud(4);
    Step(2);
    struct Case {
        float x;
        const char* text;
        int calls;
    };
    // The number is cut to a whole one and held at zero or above: -2.5 shows 0, and 149.5 shows
    // 149, which is not yet the goal. Going back to 120 lowers it, so it is the present position
    // and not the furthest one. At 151 the count of calls stays at 1.
    for (Case c : {Case{-2.5f, "0/150", 0}, Case{42.9f, "42/150", 0}, Case{149.5f, "149/150", 0},
                   Case{120, "120/150", 0}, Case{150, "150/150", 1}, Case{151, "151/150", 1}}) {
        Hero()->SetPosition({c.x, 0, 0});
        Step();
        EXPECT_EQ(progress->text, c.text) << c.x;
        EXPECT_EQ(Count("Clear"), c.calls) << c.x;
    }
}

// The hero died or the fence fell a moment before the clock ran out or the goal was walked: the
// HUD must not call the helicopter for a mission already lost.
TEST_F(Hud, AClockOrDistanceReachedAfterTheLossCompletesNothing) {
    for (int mission : {2, 3, 4}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        EnterWithHud(mission);
        Step(2);
        // One second left, so that the 66 frames below run the clock out in missions 2 and 3; in
        // mission 4 the hero is put on the goal instead.
        panel->_currentTimer = 1;
        MissionManager::FailMission();
        Hero()->SetPosition({150, 0, 0});
        Seconds(1.1);
        if (mission == 4)
            EXPECT_EQ(progress->text, "150/150");
        else
            EXPECT_EQ(progress->text, "0");
        EXPECT_EQ(Count("OK"), 0);
        EXPECT_EQ(Count("Clear"), 0);
        EXPECT_FALSE(panel->endGame);
        EXPECT_FALSE(MissionManager::missionData.completed);
        EXPECT_EQ(prefs.GetInt(PrefKeys::Mission(mission)), 0);
        // Back to normal time and out of the lost mission before the loop enters the next one.
        w.time().timeScale = 1;
        w.LoadSceneNow("Home");
    }
}

TEST_F(Hud, DestroyTargetMissionsShowTheirCount) {
    EnterWithHud(1);
    Step(2);
    Report("ZOMBIES", 3);
    Step();
    EXPECT_EQ(progress->text, "3/20");
    Seconds(25);
    EXPECT_EQ(Count("Clear"), 0) << "the clock runs but does not end a mission that counts";
}

struct IconCase {
    const char* name;
    int mission;
    int icon;  // in the table's order
};
class HudIcon : public Hud, public ::testing::WithParamInterface<IconCase> {};

TEST_P(HudIcon, IsTheTablesPictureOfTheMissionsTarget) {
    // Ten separate sprites, so the address alone tells which entry of the table was chosen.
    Sprite icons[10];
    auto* table = w.CreateObject("MisionSprite")->AddComponent<MisionSprite>();
    for (Sprite& s : icons)
        table->missionSprite.push_back(&s);
    EnterWithHud(GetParam().mission);
    Step(2);
    const Image* icon = panel->targetIcon.get();
    EXPECT_TRUE(icon->enabled());
    EXPECT_EQ(icon->sprite, &icons[GetParam().icon]);
}

// Mission 15 counts "RED_BOXES", which the table spells "RED_BOXS".
const IconCase kIconCases[] = {{"Zombies", 1, 8},  {"Clock", 2, 1}, {"Flag", 4, 3},
                               {"GasBoxes", 5, 4}, {"Boss", 6, 9},  {"GreenCoins", 9, 6},
                               {"RedBoxes", 15, 7}};
INSTANTIATE_TEST_SUITE_P(Targets, HudIcon, ::testing::ValuesIn(kIconCases), dmtest::CaseName{});

TEST_F(Hud, AMissionWithoutAGoalEndsOnItsFirstTick) {
    EnterWithHud(0);
    Step(2);
    EXPECT_EQ(Count("Clear"), 1);
}

TEST_F(Hud, TheSelectionStepsThroughTheCarriedItemsWithoutWrappingOrLeavingTheList) {
    Carry({{3, 2}, {1, 2}});
    EnterWithHud(2);
    Step(2);
    // In order of item number, although item 3 was carried first.
    EXPECT_EQ(panel->_itemList, (std::vector<int>{1, 3}));
    struct Case {
        int step;
        int selected;
    };
    // A step past an end stops there: 5 from item 1 gives the last item, 3, and -7 from there
    // gives the first, 1.
    for (Case c : {Case{0, 1}, Case{1, 3}, Case{1, 3}, Case{-1, 1}, Case{-1, 1}, Case{5, 3}, Case{-7, 1}}) {
        panel->ChangeItem(c.step);
        EXPECT_EQ(panel->currenItem, c.selected) << "after " << c.step;
    }
}

TEST_F(Hud, OneCarriedItemOrNoneIsNotChanged) {
    Carry({{2, 1}});
    EnterWithHud(2);
    Step(2);
    panel->ChangeItem(1);
    EXPECT_EQ(panel->currenItem, 2);
}

// Using an item is one save: when the save cannot keep the group, the stock and the carried flags
// stay together as they were, never an item carried with no stock left.
TEST_F(Hud, UsingAnItemIsOneSave) {
    Carry({{0, 2}, {4, 3}});
    EnterWithHud(2);
    Step(2);
    // A copy of the save whose groups fail. It is put in place after the start, when the panel has
    // already selected item 0 from the working store.
    testkit::FailingGroupsStore full;
    for (const auto& [key, value] : prefs.values())
        full.SetInt(key, value);
    w.SetPrefs(&full);
    panel->UseItem();
    EXPECT_EQ(full.failedGroups, 1);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 0), 2);
    EXPECT_EQ(GameData::GetItemStatus("item", 0), 1);
    EXPECT_EQ(GameData::GetEquipItemStatus("item", 0), 1);
    // The world must let go of this store before it goes out of scope.
    w.SetPrefs(&prefs);
}

TEST_F(Hud, UsingTheLastUnitDropsTheItemAndSelectsTheNextOrNone) {
    struct Case {
        int stock;
        // A unit is taken off just when there is one: 1 becomes 0, while 0 and -1 stay as they
        // are.
        int stockAfter;
    };
    // A stock below zero (a damaged save) is dropped like zero, instead of being used for ever.
    for (Case c : {Case{1, 0}, Case{0, 0}, Case{-1, -1}}) {
        SCOPED_TRACE("stock " + std::to_string(c.stock));
        Carry({{0, c.stock}, {4, 3}});
        EnterWithHud(2);
        Step(2);
        panel->UseItem();
        EXPECT_EQ(GameData::GetValueItemStatus("item", 0), c.stockAfter);
        EXPECT_EQ(GameData::GetItemStatus("item", 0), 0);
        EXPECT_EQ(GameData::GetEquipItemStatus("item", 0), 0);
        EXPECT_EQ(panel->_itemList, (std::vector<int>{4}));
        EXPECT_EQ(panel->currenItem, 4);
        Step();
        EXPECT_EQ(stock->text, "3");
        EXPECT_TRUE(itemIcon->enabled());
        w.LoadSceneNow("Home");
    }
    // The loop left item 0 neither owned nor equipped, so item 4 is alone in the list and using it
    // up leaves no selection, -1.
    Carry({{4, 1}});
    EnterWithHud(2);
    Step(2);
    panel->UseItem();
    EXPECT_EQ(panel->currenItem, -1);
    Step();
    EXPECT_FALSE(itemIcon->enabled());
    EXPECT_EQ(stock->text, "");
    panel->UseItem();  // nothing selected: nothing happens
    EXPECT_EQ(GameData::GetValueItemStatus("item", 4), 0);
}

TEST_F(Hud, TheBarShowsTheHerosHealthAndTheGunItsRounds) {
    ArmTommy();
    EnterWithHud(1);
    Step(2);
    EXPECT_FLOAT_EQ(health->fillAmount, 1) << "100 of 100";
    EXPECT_EQ(rounds->text, "25");
    EXPECT_TRUE(gunIcon->enabled());
    Gun()->currentBullet = 7;
    Avatar()->GetDamage(60, {});
    Step();
    // 100 - 60 leaves 40 of 100. The second hit takes more than is left, and the bar stops at 0.
    EXPECT_FLOAT_EQ(health->fillAmount, 0.4f);
    EXPECT_EQ(rounds->text, "7");
    Avatar()->GetDamage(60, {});
    Step();
    EXPECT_FLOAT_EQ(health->fillAmount, 0);
}

TEST_F(Hud, TheBladeLeavesTheGunDisplayAsItWasAndTheSwapCyclesTheInventory) {
    ArmTommy();
    EnterWithHud(1);
    Step(2);
    auto* inventory = Hero()->GetComponent<CharacterWeaponController>();
    panel->SwapWeapon();  // from the gun at 1 round to the blade at 0
    EXPECT_EQ(inventory->currentWeapon->gunIndex, -1);
    // Changed while the blade is in hand, so a label still refreshed from the gun would show 3 at
    // once.
    Gun()->currentBullet = 3;
    Step();
    EXPECT_EQ(rounds->text, "25") << "the blade has no icon: the gun's last display stays";
    panel->SwapWeapon();
    Step();
    EXPECT_EQ(rounds->text, "3");
}

TEST_F(Hud, EachItemTakesItsEffectAndOneUnitOfStock) {
    ArmTommy();
    Carry({{0, 2}, {2, 2}, {3, 2}});
    EnterWithHud(1);
    Step(2);
    Gun()->currentBullet = 3;
    panel->UseItem();  // half the rounds
    // Half of 25 in whole numbers is 12, so 3 rounds become 15.
    EXPECT_EQ(Gun()->currentBullet, 3 + 12);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 0), 1);
    // Each item starts with two units and keeps one after use, so the list stays whole and steps
    // of 1 move from item 0 to 2 and then to 3.
    panel->ChangeItem(1);
    EXPECT_FALSE(Avatar()->magnetCoin);
    panel->UseItem();
    EXPECT_TRUE(Avatar()->magnetCoin);
    panel->ChangeItem(1);
    Avatar()->GetDamage(70, {});
    panel->UseItem();
    EXPECT_EQ(Avatar()->healthController->CurrentHealth(), 100);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 3), 1);
}

TEST_F(Hud, WithoutAHeroTheHudStillCountsAndItemsDoNothing) {
    Carry({{3, 1}});
    EnterWithHud(2);
    // The hero is switched off and destroyed before the panel starts, so the panel has to run
    // without one from its first tick.
    level->spawnedHero->SetActive(false);
    w.Destroy(level->spawnedHero.get());
    Step(2);
    panel->UseItem();
    panel->SwapWeapon();
    // 61 frames again, to carry the clock past its first full second, from 60 to 59.
    Step(61);
    EXPECT_EQ(progress->text, "59");
}

}  // namespace
}  // namespace dm
