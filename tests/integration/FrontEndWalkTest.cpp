// The front end as a player uses it: buying, equipping, claiming, exchanging, a rewarded video,
// sharing, the keys of a desktop and the notices, all through touches on the real content.

#include <filesystem>
#include <fstream>

#include "core/GameData.h"
#include "core/GameFolders.h"
#include "core/KeyButton.h"
#include "core/PrefKeys.h"
#include "integration/GameFixture.h"
#include "platform/base/Log.h"
#include "platform/save/SqlitePrefStore.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiText.h"

namespace dm::testing {
namespace {

// Touches and keys go in through the input service, and results are read back from the labels, the
// save and the clock. The helpers step the world themselves, so a test can check straight after a
// call.
class FrontEndWalk : public GameFixture {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so later failures in
    // the same test may just follow from the first missed tap.
    void TapOn(const std::string& path) {
        ASSERT_TRUE(Shown(path)) << path;
        ASSERT_TRUE(IsWithinHit(path)) << path << " is covered";
        Tap(CentreOf(path));
    }
    // The point a finger would tap lands on the object (nothing covers it).
    bool IsWithinHit(const std::string& path) {
        // The raycast works on laid-out rectangles, so the layout is brought up to date first, or
        // a panel opened in this frame could be missed.
        world->Service<UiSystem>().EnsureLayout();
        const SceneObject* hit = world->Service<UiSystem>().Raycast(CentreOf(path));
        // The hit is often a child, such as the label on a button, so the walk goes up through the
        // parents until it meets the wanted object. Hitting nothing skips the loop and counts as
        // covered.
        for (; hit; hit = hit->parent())
            if (hit == At(path)) return true;
        return false;
    }
    // The key as the window hands it over, through the input and its key map.
    void Press(UiKey key) {
        Input& in = world->Service<Input>();
        // Only two keys are told apart: Back is Escape, and whatever else is passed becomes
        // Return. Down and up fall in separate frames so that the press is seen before the
        // release.
        const KeyCode k = key == UiKey::Back ? KeyCode::Escape : KeyCode::Return;
        in.OnKey(k, true);
        Frames(1);
        in.OnKey(k, false);
        Frames(1);
    }
    // Pushes the shop's list until the row is in view, as a finger would drag it.
    void ScrollTo(const std::string& row) {
        // Each round drags from y 600 to 400 in ten steps of 20, then reads the row's place again,
        // as the list has moved. The loop ends only once the row's centre is at 640 or higher on
        // the 720-high screen, so the row must be able to scroll that far.
        Vec2 at = CentreOf(row);
        Input& in = world->Service<Input>();
        while (at.y > 640) {
            int f = in.FingerDown({640, 600});
            Frames(1);
            for (int i = 1; i <= 10; ++i) {
                in.FingerMove(f, {640, 600.0f - 20.0f * static_cast<float>(i)});
                Frames(1);
            }
            in.FingerUp(f);
            Frames(2);
            at = CentreOf(row);
        }
    }
};

TEST_F(FrontEndWalk, BuyEquipAndTheKeysOfTheShop) {
    EnterHome();
    // One coin short of the price of 500, so the first purchase has to be refused at the boundary.
    world->prefs().SetInt(PrefKeys::Coin, 499);
    TapOn("Canvas/TopMenu/ShopButton");
    TapOn("Canvas/ShopPanel/GunsTab");
    const std::string mp5 = "Canvas/ShopPanel/List/Guns/MP5";
    EXPECT_EQ(TextOf(mp5 + "/Price/Value"), "500");
    TapOn(mp5 + "/Buy");
    ASSERT_TRUE(Shown("Canvas/ShopPanel/Confirm"));
    EXPECT_EQ(TextOf("Canvas/ShopPanel/Confirm/Item/name"), "MP5");
    // The sink is made just before the tap, so the message it finds comes from this refusal.
    MemoryLogSink log;
    TapOn("Canvas/ShopPanel/Confirm/BuyButton");
    EXPECT_TRUE(log.Contains("no enough coin"));
    EXPECT_TRUE(Shown("Canvas/ShopPanel/Confirm")) << "too poor: the panel stays open";
    Press(UiKey::Back);
    EXPECT_FALSE(Shown("Canvas/ShopPanel/Confirm")) << "Escape closes the topmost panel only";
    EXPECT_TRUE(Shown("Canvas/ShopPanel"));

    // Exactly the price: the purchase must go through and leave 0, which shows that the comparison
    // lets equal amounts pass.
    world->prefs().SetInt(PrefKeys::Coin, 500);
    TapOn(mp5 + "/Buy");
    Press(UiKey::Default);  // Enter confirms
    EXPECT_EQ(GameData::GetCoin(), 0);
    EXPECT_EQ(GameData::GetItemStatus("gun", 1), 1);
    EXPECT_EQ(TextOf("Canvas/TopMenu/Coins/Value"), "0");
    EXPECT_FALSE(Shown(mp5 + "/Buy"));
    EXPECT_EQ(TextOf(mp5 + "/Equip/Text"), "equip");
    TapOn(mp5 + "/Equip");
    EXPECT_EQ(TextOf(mp5 + "/Equip/Text"), "equiped");
    EXPECT_EQ(GameData::GetEquipItemStatus("gun", 1), 1);

    // An item at the end of the list, bought twice with coins and carried.
    world->prefs().SetInt(PrefKeys::Cash, 10);
    TapOn("Canvas/ShopPanel/ItemsTab");
    ScrollTo("Canvas/ShopPanel/List/Items/Bomb");
    // Two purchases take the cash from 10 to 0, so a Bomb costs 5, and the count on its row rises
    // to 2. The confirmation has to be answered each time.
    for (int i = 0; i < 2; ++i) {
        TapOn("Canvas/ShopPanel/List/Items/Bomb/Buy");
        TapOn("Canvas/ShopPanel/Confirm/BuyButton");
    }
    EXPECT_EQ(GameData::GetCash(), 0);
    EXPECT_EQ(TextOf("Canvas/ShopPanel/List/Items/Bomb/Count/Value"), "2");
    TapOn("Canvas/ShopPanel/List/Items/Bomb/Equip");
    EXPECT_EQ(GameData::GetEquipItemStatus("item", 4), 1);

    // A hero: choosing Jack unchooses Tommy.
    world->prefs().SetInt(PrefKeys::Coin, 2000);
    TapOn("Canvas/ShopPanel/HeroesTab");
    TapOn("Canvas/ShopPanel/List/Heroes/Jack/Buy");
    TapOn("Canvas/ShopPanel/Confirm/BuyButton");
    TapOn("Canvas/ShopPanel/List/Heroes/Jack/Equip");
    EXPECT_EQ(TextOf("Canvas/ShopPanel/List/Heroes/Jack/Equip/Text"), "selected");
    EXPECT_EQ(TextOf("Canvas/ShopPanel/List/Heroes/Tommy/Equip/Text"), "select");
    // No confirmation is open now, so the same key that closed only the confirmation earlier
    // closes the shop itself.
    Press(UiKey::Back);
    EXPECT_FALSE(Shown("Canvas/ShopPanel"));
}

TEST_F(FrontEndWalk, ClaimExchangeWatchAndShare) {
    EnterHome();
    // Both values are written before the panel opens, and together they let all three goals be
    // claimed in turn.
    world->prefs().SetInt(PrefKeys::Zombie, 60);
    world->prefs().SetInt(PrefKeys::Mission(6), 1);
    TapOn("Canvas/TopMenu/AchievementButton");
    for (int goal : {1, 2, 3}) {
        // goal % 3 + 1 is the next goal, wrapping round: 1 looks at 2, 2 at 3 and 3 at 1. The
        // first two checks show that a later goal offers no claim until the one before it is
        // taken, the last that a claimed goal offers none again.
        EXPECT_FALSE(Shown("Canvas/AchievementPanel/Goal" + std::to_string(goal % 3 + 1) + "/Claim"));
        TapOn("Canvas/AchievementPanel/Goal" + std::to_string(goal) + "/Claim");
        EXPECT_TRUE(Shown("Canvas/AchievementPanel/Goal" + std::to_string(goal) + "/Claimed"));
    }
    EXPECT_EQ(GameData::GetCash(), 15);
    EXPECT_EQ(TextOf("Canvas/TopMenu/Cash/Value"), "15");
    TapOn("Canvas/AchievementPanel/Window/Close");

    TapOn("Canvas/TopMenu/PurchaseButton");
    TapOn("Canvas/PurchasePanel/ExchangeTab");
    TapOn("Canvas/PurchasePanel/Exchange/Rate20/Button");  // 15 cash: not enough, nothing
    // The refused tap on Rate20 must leave the 15 cash alone, or the sums below would not come
    // out: 15 - 10 = 5 cash, and 300 coins from a start of 0.
    TapOn("Canvas/PurchasePanel/Exchange/Rate10/Button");
    EXPECT_EQ(GameData::GetCash(), 5);
    EXPECT_EQ(GameData::GetCoin(), 300);
    EXPECT_EQ(TextOf("Canvas/TopMenu/Coins/Value"), "300");

    // The stand-in video: its own screen, watched to the end, pays once.
    TapOn("Canvas/PurchasePanel/FreeTab");
    TapOn("Canvas/PurchasePanel/Free/Video/Button");
    ASSERT_TRUE(Shown("AdScreen"));
    // Spaces are fine in a path, since At splits only at slashes.
    TapOn("AdScreen/Panel/Watch to the end");
    EXPECT_FALSE(Shown("AdScreen"));
    // The video adds 10000 to the 5 left after the exchange, and the label in the top menu must
    // follow the save.
    EXPECT_EQ(GameData::GetCash(), 10005);
    EXPECT_EQ(TextOf("Canvas/TopMenu/Cash/Value"), "10005");

    // Sharing: the network's login, then its post screen; the second share pays nothing.
    for (int i = 0; i < 2; ++i) {
        TapOn("Canvas/PurchasePanel/Free/Share/Button");
        ASSERT_TRUE(Shown("AdScreen"));
        // The login is asked for in the first round only; the second goes straight to the post
        // screen. Frames still step while the time scale is 0, which is how these touches get
        // through.
        if (i == 0) {
            EXPECT_EQ(world->time().timeScale, 0.0f) << "the game stands still under the network's screens";
            TapOn("AdScreen/Panel/Log in");
        }
        TapOn("AdScreen/Panel/Post");
        EXPECT_EQ(world->time().timeScale, 1.0f);
    }
    // Two shares, yet only one cash more: 10005 + 1.
    EXPECT_EQ(GameData::GetCash(), 10006);
    EXPECT_EQ(Pref(PrefKeys::Share), 1);
    Press(UiKey::Back);
    EXPECT_FALSE(Shown("Canvas/PurchasePanel"));
}

// Every label of a button, in every panel and tab, fits inside its button.
TEST_F(FrontEndWalk, EveryButtonLabelFitsItsButton) {
    UiFonts& fonts = world->Service<UiSystem>().fonts();
    // The check measures real rendered text, so without a font there is nothing to compare and the
    // test is skipped rather than failed.
    if (!fonts.available()) GTEST_SKIP() << "no UI font: " << fonts.error();
    EnterHome();
    world->prefs().SetInt(PrefKeys::Coin, 100000);
    // Owning some things changes what their rows offer: a bought gun shows Equip in place of Buy,
    // so both kinds of label get measured.
    GameData::BuyItem("hero", 2, 1);
    GameData::BuyItem("gun", 3, 1);
    GameData::SetValueItem("item", 1, 1);
    int checked = 0;
    // Measures what is on screen at the moment of the call, so it has to be called again after
    // each change of panel or tab. The frame and the layout come first so that a panel just opened
    // has its final rectangles.
    auto checkShown = [&](const std::string& where) {
        Frames(1);
        UiSystem& ui = world->Service<UiSystem>();
        ui.EnsureLayout();
        std::vector<Button*> buttons;
        world->FindObjectsOfType(buttons);
        for (Button* b : buttons) {
            auto rect = ui.ScreenRectOf(b->object());
            std::vector<Text*> labels;
            b->object().GetComponentsInChildren(labels);
            for (Text* t : labels) {
                // The search also reaches labels that are switched off or empty, and those have no
                // picture to measure.
                if (t->text.empty() || !t->isActiveAndEnabled()) continue;
                const float scale = Canvas::RootOf(t->object())->scaleFactor();
                // The label is rendered at its size on the screen, the font size times the canvas
                // scale with the fraction dropped: 25 at a scale of 1.5 gives 37.
                const LabelKeyView key{t->text, static_cast<int>(static_cast<float>(t->fontSize) * scale),
                                       0xffffffff, 0, 1};
                const Bitmap* img = fonts.Render(key);
                ASSERT_TRUE(img);
                // The width must leave 8 canvas units free in all: at scale 1 a button 200 wide
                // takes a label of at most 192. The height may fill the button.
                EXPECT_LE(static_cast<float>(img->width()), rect->w - 8 * scale)
                    << where << ": \"" << t->text << "\" on " << b->object().name;
                EXPECT_LE(static_cast<float>(img->height()), rect->h) << where << ": " << t->text;
                ++checked;
            }
        }
    };
    checkShown("the map");
    TapOn("Canvas/MapMenu/Map/Mission1");
    checkShown("the briefing");
    for (const char* tab : {"HeroesTab", "GunsTab", "ItemsTab"}) {
        TapOn("Canvas/TopMenu/ShopButton");
        TapOn(std::string("Canvas/ShopPanel/") + tab);
        checkShown(tab);
        // The shop stays open after the last tab, because the next tap needs the list of items on
        // screen.
        if (std::string(tab) != "ItemsTab") Press(UiKey::Back);
    }
    TapOn("Canvas/ShopPanel/List/Items/Full ammo/Buy");
    checkShown("the confirmation");
    // Two presses: the first closes the confirmation, the second the shop under it.
    Press(UiKey::Back);
    Press(UiKey::Back);
    for (const char* tab : {"FreeTab", "ExchangeTab"}) {
        TapOn("Canvas/TopMenu/PurchaseButton");
        TapOn(std::string("Canvas/PurchasePanel/") + tab);
        checkShown(tab);
        Press(UiKey::Back);
    }
    world->prefs().SetInt(PrefKeys::Zombie, 20);
    TapOn("Canvas/TopMenu/AchievementButton");
    checkShown("achievements");
    // Guards against an empty pass: if the search found no labels, none of the checks above would
    // run and the test would still succeed.
    EXPECT_GT(checked, 40);
}

TEST_F(FrontEndWalk, VolumeSlidersAndWhereThingsAreKept) {
    // Set before Home loads, so that the settings window can show it when it opens.
    world->Service<GameFolders>().savePath = "/home/player/.local/share/dunmarrow/save.db";
    EnterHome();
    TapOn("Canvas/TopMenu/SettingButton");
    EXPECT_NE(TextOf("Canvas/SettingPanel/Window/Folders").find("Saved game: /home/player/"),
              std::string::npos);
    const Rect bar = *world->Service<UiSystem>().ScreenRectOf(*At("Canvas/SettingPanel/Window/MusicVolume"));
    // A tap a quarter of the way along sets the music to 25%. The save holds how much is taken
    // off, 100 - 25 = 75, so a stored 0 means full volume.
    Tap({bar.x + bar.w * 0.25f, bar.y + bar.h / 2});
    EXPECT_EQ(Pref(PrefKeys::MusicVolumeDown), 75);
    EXPECT_EQ(Pref(PrefKeys::Music), 0);
    EXPECT_NEAR(At("Canvas/SettingPanel/Window/MusicVolume/Fill")->GetComponent<Image>()->fillAmount, 0.25f,
                1e-4);
    // The slider scales the track's own level instead of replacing it: 0.55 * 0.25 = 0.1375.
    EXPECT_NEAR(At("AudioManager/Background")->GetComponent<AudioSource>()->volume(), 0.55f * 0.25f, 1e-4);
}

TEST_F(FrontEndWalk, AnUnreadableSaveIsToldOnceInHome) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dunmarrow-notice-test";
    // Clears what an earlier broken-off run may have left, so that the store meets only the file
    // written here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the store opens the file.
    std::ofstream(dir / "save.db") << "this is not a saved game";
    auto save = SqlitePrefStore::Open((dir / "save.db").string());
    // The world gets a plain pointer while the test keeps the ownership, so the store has to
    // outlive its use by the world.
    world->SetPrefs(save.get());
    world->Service<GameFolders>().TellAbout(*save);
    EnterHome();
    ASSERT_TRUE(Shown("Notice"));
    EXPECT_NE(TextOf("Notice/Box/Text").find("could not be read"), std::string::npos);
    EXPECT_NE(TextOf("Notice/Box/Text").find("save.db.corrupt"), std::string::npos);
    Seconds(9);
    EXPECT_FALSE(Shown("Notice")) << "gone by itself";
    Load("Home");
    // A little longer than the 5.2 seconds after which EnterHome found the notice, so a second
    // telling would be on screen by now.
    Seconds(5.5);
    EXPECT_FALSE(Shown("Notice")) << "told once";
    // The order counts: the world lets go of the store, then the store is destroyed and its file
    // closed, and only then is the folder removed.
    world->SetPrefs(nullptr);
    save.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(FrontEndWalk, EscapeResumesFromThePausePanel) {
    EnterHome();
    TapOn("Canvas/MapMenu/Map/Mission1");
    Press(UiKey::Default);  // Enter plays the chosen mission
    ASSERT_EQ(world->activeScene(), "GamePlay");
    Frames(2);
    TapOn("Canvas/GamePanel/Pause");
    ASSERT_TRUE(Shown("Canvas/PausePanel"));
    Frames(40);  // the interstitial has loaded by now and covers the panel
    ASSERT_TRUE(Shown("AdScreen"));
    Seconds(3.1);
    // The advert lies over the pause panel, so this press must be used up by the advert; the game
    // resumes only with the next one.
    Press(UiKey::Back);
    EXPECT_FALSE(Shown("AdScreen")) << "Escape closes the advert first";
    Press(UiKey::Back);
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(world->time().timeScale, 1.0f);
}

}  // namespace
}  // namespace dm::testing
