/*
 * Checks FaceBookManager: sharing, inviting, logging in, opening the rating page, and the one-time
 * cash rewards for a share and an invitation. Place builds the manager with its links, purchase
 * menu and cash label, and Start adds the frame in which the manager starts up the network. Most
 * tests install scripted SDKs first and then give the network's answers by hand, in the order a
 * player would cause them. The last fixture uses the in-game network screens and taps their
 * buttons instead. A reward shows as cash and as a marker in the preference store, and the marker
 * is what stops a second payment.
 */
#include "social/FaceBookManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "economy/EconomyKit.h"
#include "economy/PurchaseMenu.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"
#include "social/ScriptedSocialSdk.h"
#include "social/TestSocialSdk.h"

namespace dm {
namespace {

class FaceBookTest : public ::testing::Test {
protected:
    FaceBookTest() { w.SetPrefs(&prefs); }
    FaceBookManager* Place() {
        // Spans the whole setup, so the links, the menu and the label are in place before the
        // batch closes.
        World::Batch batch(w);
        SceneObject* o = w.CreateObject("Social");
        fb = o->AddComponent<FaceBookManager>();
        fb->androidLinkShare = "https://example.invalid/dunmarrow";
        fb->rateLink = "https://example.invalid/rate";
        SceneObject* top = w.CreateObject("TopMenu");
        fb->purchaseMenu = top->AddComponent<PurchaseMenu>();
        fb->purchaseMenu->cashValue = w.CreateObject("Cash", top)->AddComponent<Text>();
        return fb;
    }
    void Start() {
        Place();
        // The first frame starts the manager; tests that script the network install it before this
        // point.
        w.StepFixed();
    }

    World w;
    MemoryPrefStore prefs;
    FaceBookManager* fb = nullptr;
};

TEST_F(FaceBookTest, SharingTwicePaysOnceAndAFailedShareNothing) {
    ScriptedSocial s = ScriptedSocial::Install(w);
    Start();
    EXPECT_EQ(s.social->inits, 1);
    // Already logged in, so ShareOnFB goes straight to the share without a login in between.
    s.social->loggedIn = true;
    MemoryLogSink log;
    fb->ShareOnFB();
    // One answer carries an error text and the next has its flag set; neither may pay or set the
    // marker, or the good shares below would earn nothing.
    s.social->AnswerShare({"network down", false});
    fb->ShareOnFB();
    s.social->AnswerShare({"", true});
    EXPECT_TRUE(log.Contains("Posting Unsuccessful!"));
    EXPECT_EQ(GameData::GetCash(), 0);
    for (int i = 0; i < 2; ++i) {
        fb->ShareOnFB();
        s.social->AnswerShare({});
    }
    // Two shares went through but only the first pays, and the label follows at once.
    EXPECT_EQ(GameData::GetCash(), 1);
    EXPECT_EQ(prefs.GetInt(PrefKeys::Share), 1);
    EXPECT_EQ(fb->purchaseMenu->cashValue->text, "1");
    // Four calls, four posts: a share whose reward is already paid is still sent.
    EXPECT_EQ(s.social->sharedLinks.size(), 4u);
    EXPECT_EQ(s.social->sharedLinks[0], "https://example.invalid/dunmarrow");
}

TEST_F(FaceBookTest, InviteWhileLoggedOutLogsInFirstThenInvites) {
    ScriptedSocial s = ScriptedSocial::Install(w);
    Start();
    MemoryLogSink log;
    fb->NativeInviteFriendsFB();
    EXPECT_EQ(s.social->askedPermissions,
              (std::vector<std::string>{"public_profile", "user_friends", "user_games_activity"}));
    // A refused login drops the waiting invitation, so the player has to ask again below.
    s.social->AnswerLogin(false);
    EXPECT_TRUE(log.Contains("User cancelled login"));
    EXPECT_TRUE(s.social->requests.empty());

    fb->NativeInviteFriendsFB();
    // The successful login carries on with the invitation by itself; nothing calls
    // NativeInviteFriendsFB a second time.
    s.social->AnswerLogin(true);
    EXPECT_TRUE(log.Contains("Logged In Successfully!"));
    ASSERT_EQ(s.social->requests, std::vector<std::string>{"Let's play Dunmarrow|Let's play"});
    EXPECT_TRUE(s.social->sharedLinks.empty()) << "the invitation resumes, not a share";
    // Once logged in, this writes a line of its own, worded differently from the one for a
    // successful login.
    fb->LoginFB();
    EXPECT_TRUE(log.Contains("Logged In !"));
}

TEST_F(FaceBookTest, OnlyAnInvitationThatReachedSomeonePays) {
    ScriptedSocial s = ScriptedSocial::Install(w);
    Start();
    s.social->loggedIn = true;
    struct Case {
        // No answer at all is a different case from an empty text, and both must go unpaid.
        std::optional<std::string> raw;
        bool pays;
    } cases[] = {
        {std::nullopt, false},
        {"", false},
        {"not json {", false},
        {"[\"to\", \"1001\"]", false},  // not an object
        {R"({"to": 1001})", false},     // "to" is not text
        {R"({"to": ["1001"]})", false},
        {R"({"request": "7"})", false},  // no "to": sent to nobody
        {R"({"to": ""})", false},
        {R"({"to": ","})", false},  // a comma names no friends
        {R"({"to": " , ,"})", false},
        {std::string(100000, '['), false},
        {R"({"request": "7", "to": "1001"})", true},
        {R"({"request": "7", "to": "1001,1002"})", true},
    };
    // An answer pays only if it is an object whose "to" is text naming at least one friend. The
    // run of 100000 open brackets checks that deep nesting is turned down without exhausting the
    // stack. Two friends still earn 1, the same as one.
    for (const Case& c : cases) {
        // Cut to 40 characters, so that the very long case does not flood a failure message.
        SCOPED_TRACE(c.raw ? c.raw->substr(0, 40) : "no response");
        // Replaces the contents of the store the world already points to, so each case starts with
        // no cash and no marker.
        prefs = MemoryPrefStore{};
        fb->NativeInviteFriendsFB();
        s.social->AnswerRequest({c.raw});
        EXPECT_EQ(GameData::GetCash(), c.pays ? 1 : 0);
        EXPECT_EQ(prefs.GetInt(PrefKeys::Invite), c.pays ? 1 : 0);
    }
    // The store is not reset this time: the last case has paid and left its marker, so a good
    // answer adds nothing.
    fb->NativeInviteFriendsFB();
    s.social->AnswerRequest({R"({"to": "1003"})"});
    EXPECT_EQ(GameData::GetCash(), 1) << "the first-time reward is paid once";
}

TEST_F(FaceBookTest, FriendListsSplitAtCommas) {
    EXPECT_EQ(FaceBookManager::GetFriendList("1001,1002"), (std::vector<std::string>{"1001", "1002"}));
    EXPECT_EQ(FaceBookManager::GetFriendList("1001"), std::vector<std::string>{"1001"});
    // Empty pieces are dropped, which is why a lone comma counts as an invitation to nobody.
    EXPECT_TRUE(FaceBookManager::GetFriendList(",").empty());
    EXPECT_EQ(FaceBookManager::DeserializeJSONFriends(R"({"to":"1,2"})"), "1,2");
}

TEST_F(FaceBookTest, TheGameStandsStillUnderTheNetworksScreensAndRateOpensThePage) {
    ScriptedSocial s = ScriptedSocial::Install(w);
    Start();
    ASSERT_TRUE(s.social->onHideGame);
    // The argument says whether the game is visible: false stops the clock and true sets it
    // running again.
    s.social->onHideGame(false);
    EXPECT_EQ(w.time().timeScale, 0.0f);
    s.social->onHideGame(true);
    EXPECT_EQ(w.time().timeScale, 1.0f);
    fb->Rate();
    EXPECT_EQ(s.urls->opened, std::vector<std::string>{"https://example.invalid/rate"});
    // Started again (the front end entered again): the network is only told of the start.
    Place();
    w.StepFixed();
    EXPECT_EQ(s.social->inits, 1);
    EXPECT_EQ(s.social->activations, 1);
}

TEST_F(FaceBookTest, ARewardThatCannotBeSavedIsNotMarkedPaid) {
    testkit::FailingGroupsStore failing;
    // Takes the place of the fixture's store before the manager starts, so the reward's write goes
    // to the store that fails.
    w.SetPrefs(&failing);
    ScriptedSocial s = ScriptedSocial::Install(w);
    Start();
    s.social->loggedIn = true;
    fb->ShareOnFB();
    s.social->AnswerShare({});
    EXPECT_EQ(GameData::GetCash(), 0);
    // Read from the failing store itself. With the marker still unset, a later share can earn the
    // reward that was not saved.
    EXPECT_EQ(failing.GetInt(PrefKeys::Share), 0);
}

// ---- the in-game stand-in ------------------------------------------------------------------------

class TestSocialTest : public FaceBookTest {
protected:
    TestSocialTest() {
        w.Service<UiSystem>().SetScreenSize(1280, 720);
        w.Service<Input>();
        w.Service<EventSystem>();
    }
    // The cast is valid only while no scripted network is installed in this world, which holds for
    // this fixture.
    TestSocialSdk& Sdk() { return static_cast<TestSocialSdk&>(w.Service<SocialSdks>().social()); }
    // A tap on a button of the network's screen, through the touch path.
    void TapButton(const std::string& label) {
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_NE(Sdk().screen(), nullptr) << label;
        std::vector<Button*> buttons;
        Sdk().screen()->GetComponentsInChildren(buttons);
        for (Button* b : buttons)
            if (b->object().name == label) {
                // The rectangle is dereferenced without a check, so the button has to be laid out
                // on the screen by now.
                const Rect r = *w.Service<UiSystem>().ScreenRectOf(b->object());
                // Due in the coming frame; three steps see the tap through to the button's action
                // before the helper returns.
                w.Service<Input>().script().Tap(w.time().frameCount + 1, r.center().x, r.center().y);
                for (int i = 0; i < 3; ++i)
                    w.StepFixed();
                return;
            }
        // A missing label is reported as a failure, so a renamed button cannot make a tap pass
        // unnoticed.
        ADD_FAILURE() << "no button " << label;
    }
};

TEST_F(TestSocialTest, LogInPickFriendsAndInvite) {
    Start();
    fb->NativeInviteFriendsFB();
    ASSERT_NE(Sdk().screen(), nullptr) << "the login screen";
    EXPECT_EQ(w.time().timeScale, 0.0f);
    TapButton("Log in");
    ASSERT_NE(Sdk().screen(), nullptr) << "the invitation follows the login";
    // Sending with no friend ticked closes the screen and restarts the clock, but earns nothing
    // and leaves the reward open for the next try.
    TapButton("Send");  // nobody chosen
    EXPECT_EQ(GameData::GetCash(), 0);
    EXPECT_EQ(w.time().timeScale, 1.0f);

    fb->NativeInviteFriendsFB();
    TapButton("[ ] Ana");
    TapButton("[ ] Cleo");
    TapButton("Send");
    EXPECT_EQ(Sdk().screen(), nullptr);
    // Two friends were ticked, yet the reward is 1 for the invitation as a whole.
    EXPECT_EQ(GameData::GetCash(), 1);

    fb->ShareOnFB();
    TapButton("Cancel");
    EXPECT_EQ(GameData::GetCash(), 1);
    fb->ShareOnFB();
    TapButton("Post");
    // 1 from the invitation and 1 from the share: each has its own marker, so one does not use up
    // the other.
    EXPECT_EQ(GameData::GetCash(), 2);
}

}  // namespace
}  // namespace dm
