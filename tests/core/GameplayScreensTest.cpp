/*
 * Drives the mission screens through pause, resume, quit, game over and the result panel, and
 * checks the clock, the saved totals and what is on show. Each test enters a mission, steps the
 * world so that buttons are bound and first ticks have run, then acts through the screen
 * controller or a button's click event. Running totals live in static counters of MissionManager,
 * while paid totals live in the pref store, and the tests compare the two. Opening the result
 * panel stops game time, so a test that goes on afterwards must set the time scale back to 1
 * before its steps count.
 */
#include <climits>
#include <functional>

#include "core/AudioManager.h"
#include "core/MisionSprite.h"
#include "core/MissionFlowTest.h"
#include "platform/render/Sprite.h"
#include "social/AdsControl.h"
#include "social/ScriptedAdSdk.h"

namespace dm {
namespace {

using test::MissionScene;

class Screens : public MissionScene {
protected:
    // The button hangs under the controller's own object unless a parent is given, because the
    // controller binds just the buttons below itself. It has no click handler until a later Step.
    Button* AddButton(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject* o = w.CreateObject(name, parent ? parent : &screens->object());
        o->AddComponent<RectTransform>();
        return o->AddComponent<Button>();
    }
    // Finishes the mission the way the game does: the helicopter picks the hero up and the
    // departure animation opens the result panel.
    void Win() {
        // The flag has to be up before the result panel opens; the same EndGame call without it
        // leads to the fail message and no bonus.
        MissionManager::missionData.completed = true;
        screens->EndGame();
        // The panel opens after one second of game time. 55 steps are too few and 65 are enough,
        // as GameOverRoutineWaitsASecondOfGameTime shows.
        Step(65);
    }
};

// ---- clock and screens ---------------------------------------------------------------------------

TEST_F(Screens, PauseResumeAndQuitSetTheClock) {
    Enter(1);
    Step();
    screens->PauseGame();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_EQ(w.time().timeScale, 0);
    const double clock = w.time().time;
    Step(10);
    EXPECT_EQ(w.time().time, clock) << "game time stands still while paused";

    screens->Resume();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(w.time().timeScale, 1);

    // Saved coins and mission coins differ on purpose: had quitting paid out, the saved 40 would
    // become 52 and the kills 3.
    prefs.SetInt(PrefKeys::Coin, 40);
    MissionManager::_coin = 12;
    MissionManager::_zombieKill = 3;
    screens->PauseGame();
    screens->QuitGame();
    EXPECT_EQ(w.time().timeScale, 1) << "restarted before Home loads";
    // QuitGame requests the scene change, and this step lets it take effect before the active
    // scene is read.
    Step();
    EXPECT_EQ(w.activeScene(), "Home");
    EXPECT_EQ(prefs.GetInt(PrefKeys::Coin), 40) << "leaving mid-mission pays nothing";
    EXPECT_EQ(prefs.GetInt(PrefKeys::Zombie), 0);
}

// The wait is measured in game time, so steps made during a pause don't count: 30 before it plus
// 25 after it make 55, still short, and 10 more reach 65.
TEST_F(Screens, GameOverRoutineWaitsASecondOfGameTime) {
    Enter(3);
    Step();
    screens->EndGame();
    Step(30);
    // A pause during the wait holds it.
    screens->PauseGame();
    // Twice the length of the whole wait, so a routine running on real time would have opened the
    // panel here.
    Step(120);
    EXPECT_FALSE(result->activeSelf());
    screens->Resume();
    Step(25);
    EXPECT_FALSE(result->activeSelf());
    Step(10);
    EXPECT_TRUE(result->activeSelf());
    EXPECT_EQ(w.time().timeScale, 0);
}

TEST_F(Screens, StartGameShowsTheHud) {
    Enter(1);
    screens->StartGame();
    EXPECT_TRUE(hud->activeSelf());
}

// ---- buttons -------------------------------------------------------------------------------------

TEST_F(Screens, ButtonsDispatchByTheirExactName) {
    struct Case {
        const char* name;
        bool pauses;
    };
    // One exact match among near misses in case, trailing space, suffix and emptiness. "quit" also
    // guards against a lower-case name leaving the mission.
    const Case cases[] = {{"Pause", true}, {"pause", false}, {"PAUSE", false},  {"Pause ", false},
                          {"", false},     {"quit", false},  {"Resume2", false}};
    Enter(1);
    std::vector<Button*> buttons;
    for (const Case& c : cases)
        buttons.push_back(AddButton(c.name));
    // Binding happens on a tick, so without this step the clicks below would reach no handler.
    Step();
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        buttons[i]->onClick.Invoke();
        EXPECT_EQ(w.time().timeScale == 0, cases[i].pauses);
        EXPECT_EQ(pause->activeSelf(), cases[i].pauses);
        // Puts the unpaused state back by hand, so that the "Pause" case can't make the following
        // names look as if they paused too.
        pause->SetActive(false);
        w.time().timeScale = 1;
    }
    // A scene change shows after a step, so a wrongly accepted "quit" would come to light here.
    Step();
    EXPECT_NE(w.activeScene(), "Home");
}

// Resume and Quit sit under the pause panel, which is inactive at first, so they get their
// handlers in the first tick after the panel opens.
TEST_F(Screens, ResumeAndQuitButtonsOnThePausePanel) {
    Enter(1);
    Button* pauseButton = AddButton("Pause");
    Button* resumeButton = AddButton("Resume", pause);
    Button* quitButton = AddButton("Quit", pause);
    Step();
    EXPECT_EQ(resumeButton->onClick.size(), 0u) << "hidden buttons are not bound";
    pauseButton->onClick.Invoke();
    // Binding goes on while the time scale is 0; otherwise the buttons of the pause panel could
    // never work.
    Step();
    resumeButton->onClick.Invoke();
    EXPECT_EQ(w.time().timeScale, 1);
    EXPECT_FALSE(pause->activeSelf());

    // No step is needed before Quit this time: the handler bound during the first pause outlives
    // the hiding of the panel.
    pauseButton->onClick.Invoke();
    quitButton->onClick.Invoke();
    EXPECT_EQ(w.time().timeScale, 1);
    Step();
    EXPECT_EQ(w.activeScene(), "Home");
}

// Rebinding must replace the controller's own handler and keep foreign ones. After five ticks the
// button holds two handlers, the scene's and the controller's; piling up would give six.
TEST_F(Screens, EachTickRebindsOnceAndLeavesSceneBindingsAlone) {
    Enter(1);
    Button* b = AddButton("Pause");
    int sceneCalls = 0;
    b->onClick.Add([&] { ++sceneCalls; });  // as the scene data binds it: no owner
    // Created inactive, so the five ticks below pass it by.
    SceneObject* later = w.CreateObject("Resume", &screens->object());
    later->SetActive(false);
    Button* hidden = later->AddComponent<Button>();

    Step(5);
    EXPECT_EQ(b->onClick.size(), 2u);
    b->onClick.Invoke();
    EXPECT_EQ(sceneCalls, 1);
    EXPECT_TRUE(pause->activeSelf());

    // Shown now, bound from the next tick on.
    later->SetActive(true);
    EXPECT_EQ(hidden->onClick.size(), 0u);
    Step();
    EXPECT_EQ(hidden->onClick.size(), 1u);
    hidden->onClick.Invoke();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(w.time().timeScale, 1);

    // A button outside the controller's object is not its business.
    SceneObject* elsewhere = w.CreateObject("Pause");
    Button* outside = elsewhere->AddComponent<Button>();
    Step(3);
    EXPECT_EQ(outside->onClick.size(), 0u);
}

TEST_F(Screens, OnButtonWithNoObjectDoesNothing) {
    Enter(1);
    Step();
    screens->OnButton(static_cast<SceneObject*>(nullptr));
    EXPECT_EQ(w.time().timeScale, 1);
    EXPECT_FALSE(pause->activeSelf());
}

// ---- pause panel ---------------------------------------------------------------------------------

TEST_F(Screens, PausePanelIsFilledOnTheFirstPauseOnly) {
    // Ten sprites in table order; the address of an element tells which key was looked up.
    Sprite icons[10];
    SceneObject* table = w.CreateObject("MisionSprite");
    auto* sprites = table->AddComponent<MisionSprite>();
    for (Sprite& s : icons)
        sprites->missionSprite.push_back(&s);
    SceneObject* sound = w.CreateObject("AudioManager");
    SceneObject* rotor = w.CreateObject("HelicopterSound", sound);
    sound->AddComponent<AudioManager>()->hellicopter = rotor;

    Enter(1);
    Text* text = w.CreateObject("Mission", pause)->AddComponent<Text>();
    Text* progress = w.CreateObject("Progress", pause)->AddComponent<Text>();
    Image* icon = w.CreateObject("Icon", pause)->AddComponent<Image>();
    // The labels must be wired before the first pause, since the panel reads its targets when it
    // is filled and doesn't fill them again.
    pausePanel->missionText = text;
    pausePanel->missionProgress = progress;
    pausePanel->targetIcon = icon;
    Step();
    Report("ZOMBIES", 7);

    screens->PauseGame();
    EXPECT_EQ(text->text, "Kill 20 skeletons");
    EXPECT_EQ(progress->text, "7/20");
    // Mission 1 counts "ZOMBIES", whose place in the icon table is 8.
    EXPECT_EQ(icon->sprite, &icons[8]);
    EXPECT_FALSE(rotor->activeSelf());

    screens->Resume();
    // Real progress is now 9 of 20, yet the second pause still shows 7/20, which proves that the
    // texts are not refreshed.
    Report("ZOMBIES", 2);
    screens->PauseGame();
    EXPECT_EQ(progress->text, "7/20") << "the texts of the first pause";
}

TEST_F(Screens, PausePanelProgressAndIconByMission) {
    struct Case {
        int mission;
        const char* progress;
        int icon;  // -1: none
    };
    // Timed missions show no progress; mission 15's "RED_BOXES" has no icon in the table.
    const Case cases[] = {{6, "0/1", 9}, {2, "", 1}, {4, "", 3}, {15, "0/4", -1}, {0, "", -1}};
    Sprite icons[10];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        // A panel is filled on its first activation, so each mission gets a new world and a new
        // panel instead of reopening one.
        World fresh;
        MemoryPrefStore store;
        fresh.SetPrefs(&store);
        auto* sprites = fresh.CreateObject("MisionSprite")->AddComponent<MisionSprite>();
        for (Sprite& s : icons)
            sprites->missionSprite.push_back(&s);
        // Has to come before the panel is activated, because the panel takes its texts and icon
        // from the mission loaded at that moment.
        MissionManager::LoadMissionProgress(c.mission);
        SceneObject* panel = fresh.CreateObject("PausePanel");
        // Kept inactive while its labels are attached; activating it further down is what triggers
        // the filling.
        panel->SetActive(false);
        auto* p = panel->AddComponent<PausePanel>();
        p->missionProgress = fresh.CreateObject("Progress", panel)->AddComponent<Text>();
        p->targetIcon = fresh.CreateObject("Icon", panel)->AddComponent<Image>();
        panel->SetActive(true);
        EXPECT_EQ(p->missionProgress->text, c.progress);
        EXPECT_EQ(p->targetIcon->sprite, c.icon < 0 ? nullptr : &icons[c.icon]);
        // With no icon found the image is switched off as well, not just left without a sprite.
        EXPECT_EQ(p->targetIcon->enabled(), c.icon >= 0);
    }
}

// ---- result panel --------------------------------------------------------------------------------

class ResultPanel : public Screens {
protected:
    // Call after Enter, since the labels become children of the result panel, and before the panel
    // opens, since that is when the values are written.
    void Labels() {
        gameOver->resultMessage = w.CreateObject("Message", result)->AddComponent<Text>();
        gameOver->zombieValue = w.CreateObject("Kills", result)->AddComponent<Text>();
        gameOver->cashValue = w.CreateObject("Cash", result)->AddComponent<Text>();
        gameOver->coinValue = w.CreateObject("Coins", result)->AddComponent<Text>();
    }
    std::string Shown(const Ref<Text>& t) const { return t->text; }
};

TEST_F(ResultPanel, PaysBonusOnlyOnSuccessAndPickupsAndKillsAlways) {
    struct Case {
        int mission;
        bool won;
        int coins, cash, kills;
        const char* message;
        int coinPaid, cashPaid;
    };
    // Pickups are paid in either outcome, the bonus on success alone. In the first row 12 picked
    // up plus 50 makes 62 coins, and 1 plus 3 makes 4 cash, so the store ends at 162 and 14.
    const Case cases[] = {
        // Mission 5 pays 50 coins and 3 cash.
        {5, true, 12, 1, 9, "Mission completed", 62, 4},
        {5, false, 3, 0, 0, "Mission fail", 3, 0},
        {1, false, 0, 2, 14, "Mission fail", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A store of its own gives each case the same opening balance of 100 coins, 10 cash and 5
        // kills.
        MemoryPrefStore store;
        w.SetPrefs(&store);
        store.SetInt(PrefKeys::Coin, 100);
        store.SetInt(PrefKeys::Cash, 10);
        store.SetInt(PrefKeys::Zombie, 5);
        Enter(c.mission);
        Labels();
        Step();
        MissionManager::_coin = c.coins;
        MissionManager::_cash = c.cash;
        MissionManager::_zombieKill = c.kills;
        if (c.won)
            Win();
        else {
            screens->EndGame();
            Step(65);
        }
        ASSERT_TRUE(result->activeSelf());
        EXPECT_EQ(Shown(gameOver->resultMessage), c.message);
        EXPECT_EQ(Shown(gameOver->zombieValue), std::to_string(c.kills));
        EXPECT_EQ(Shown(gameOver->cashValue), std::to_string(c.cashPaid));
        EXPECT_EQ(Shown(gameOver->coinValue), std::to_string(c.coinPaid));
        EXPECT_EQ(store.GetInt(PrefKeys::Coin), 100 + c.coinPaid);
        EXPECT_EQ(store.GetInt(PrefKeys::Cash), 10 + c.cashPaid);
        EXPECT_EQ(store.GetInt(PrefKeys::Zombie), 5 + c.kills);

        // The routine running again (a fence falling after the pick-up) pays nothing more.
        w.time().timeScale = 1;
        // The clock was restarted just before because the open panel holds it at 0, and the
        // routine's wait would otherwise never end.
        screens->EndGame();
        Step(65);
        // Closing and reopening the panel is a second way to trigger a payout, so it is tried as
        // well.
        result->SetActive(false);
        result->SetActive(true);
        EXPECT_EQ(store.GetInt(PrefKeys::Coin), 100 + c.coinPaid);
        EXPECT_EQ(store.GetInt(PrefKeys::Zombie), 5 + c.kills);

        w.time().timeScale = 1;
        screens->QuitGame();
        Step();
        // The case's store dies at the end of this loop body, so the world goes back to the
        // fixture's store first.
        w.SetPrefs(&prefs);
    }
}

// The saved total is 2 below the largest int and 9 kills are added; the sum must stop at INT_MAX
// instead of wrapping to a negative number.
TEST_F(ResultPanel, KillCountHoldsAtItsLimit) {
    prefs.SetInt(PrefKeys::Zombie, INT_MAX - 2);
    Enter(2);
    Step();
    MissionManager::_zombieKill = 9;
    screens->EndGame();
    Step(65);
    EXPECT_EQ(prefs.GetInt(PrefKeys::Zombie), INT_MAX);
}

// Labels is not called here, so the panel's text references stay empty and the payout must still
// go through: 20 coins and 2 cash for mission 1.
TEST_F(ResultPanel, WorksWithoutLabels) {
    Enter(1);
    Step();
    Win();
    EXPECT_EQ(prefs.GetInt(PrefKeys::Coin), 20);
    EXPECT_EQ(prefs.GetInt(PrefKeys::Cash), 2);
}

// ---- adverts on pause and at the end ---------------------------------------------------------------

TEST_F(ResultPanel, PausingAndTheResultPanelAskForTheInterstitial) {
    ScriptedAds sdk = ScriptedAds::Install(w);
    SceneObject* ads = w.CreateObject("AdsControl");
    ads->AddComponent<AdsControl>()->InterstitialID_Android = "unit-1";
    // One advert exists from the start, and the same object is asked to show each time, so its
    // counter covers the whole test.
    ASSERT_EQ(sdk.interstitials->created.size(), 1u);
    auto ad = sdk.interstitials->created[0];

    Enter(1);
    Step();
    screens->PauseGame();
    screens->Resume();
    screens->PauseGame();
    screens->Resume();
    // Two pauses and two resumes give two requests, so resuming asks for nothing.
    EXPECT_EQ(ad->showRequests, 2);
    Win();
    EXPECT_EQ(ad->showRequests, 3) << "once when the panel opens";
    screens->EndGame();
    // Lets the second routine run its full wait; the panel is already open, so no fourth request
    // may follow.
    w.time().timeScale = 1;
    Step(65);
    EXPECT_EQ(ad->showRequests, 3);
}

}  // namespace
}  // namespace dm
