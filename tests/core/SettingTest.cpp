/*
 * Drives the settings panel against an AudioManager and the world's preferences, and checks that
 * the stored flag, the icon and labels, and the mute state of the channels agree. The stored flags
 * are inverted: 1 means switched off, and 0, which a fresh save gives, means on. LoadInfo brings
 * the stored state to the panel and the channels without a click, while the toggles store, show,
 * apply and click. Much of the file is about the order of click and mute when sound is switched
 * off, read from the recorded audio events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FrontEndKit.h"
#include "core/PrefKeys.h"
#include "core/Setting.h"
#include "platform/render/Sprite.h"
#include "platform/save/PrefStore.h"
#include "platform/ui/Ui.h"

namespace dm {
namespace {

using testkit::EventsOn;

// One panel with both switches wired up. Index 0 is music and 1 is sound in the label lists, so
// the push order in the constructor matters.
class SettingTest : public ::testing::Test {
protected:
    SettingTest() {
        on.name = "switch_on";
        off.name = "switch_off";
        // The batch stays open until the constructor returns, so the icons, sprites and label
        // lists are all set before it closes.
        World::Batch batch(world);
        SceneObject* panel = world.CreateObject("SettingPanel");
        setting = panel->AddComponent<Setting>();
        setting->_onState = &on;
        setting->_offState = &off;
        setting->musicIcon = world.CreateObject("MusicIcon", panel)->AddComponent<Image>();
        setting->soundIcon = world.CreateObject("SoundIcon", panel)->AddComponent<Image>();
        for (const char* n : {"MusicOn", "SoundOn"})
            setting->_onText.push_back(world.CreateObject(n, panel));
        for (const char* n : {"MusicOff", "SoundOff"})
            setting->_offText.push_back(world.CreateObject(n, panel));
    }
    bool Shown(const std::vector<Ref<SceneObject>>& list, int i) {
        return list[static_cast<size_t>(i)]->activeSelf();
    }
    // Icon, labels and channel of switch i (0 music, 1 sound) all say `isOn`.
    void ExpectSwitch(int i, bool isOn) {
        SCOPED_TRACE(i == 0 ? "music" : "sound");
        Image* icon = (i == 0 ? setting->musicIcon : setting->soundIcon).get();
        EXPECT_EQ(icon->sprite, isOn ? &on : &off);
        EXPECT_EQ(Shown(setting->_onText, i), isOn);
        EXPECT_EQ(Shown(setting->_offText, i), !isOn);
        // zombieDead stands for the effect channels. The uiClick channel is checked apart, because
        // switching sound off lets the click play before that channel is muted.
        AudioSource* channel = (i == 0 ? audio->background : audio->zombieDead).get();
        EXPECT_EQ(channel->mute(), !isOn);
    }
    int Pref(std::string_view key) { return world.prefs().GetInt(key); }

    World world;
    // Must stay below world: members are initialised in the order declared, and this initialiser
    // already uses it.
    AudioManager* audio = testkit::MakeAudioManager(world);
    Sprite on, off;
    Setting* setting = nullptr;
};

TEST_F(SettingTest, FreshInstallShowsBothSwitchesOnAndUnmutesEverything) {
    audio->SetMusicState(false);  // whatever the scene started with
    audio->SetSoundState(false);
    setting->LoadInfo();
    ExpectSwitch(0, true);
    ExpectSwitch(1, true);
    EXPECT_FALSE(audio->uiClick->mute());
    // The last event on the click channel is the unmute itself, so loading the state plays nothing
    // after it.
    EXPECT_TRUE(EventsOn(world, "uiClick").back().kind == AudioEvent::Kind::Unmute);  // no click
}

TEST_F(SettingTest, StoredOffFlagsAreShownAndApplied) {
    world.prefs().SetInt(PrefKeys::Music, 1);
    world.prefs().SetInt(PrefKeys::Sound, 1);
    setting->LoadInfo();
    ExpectSwitch(0, false);
    ExpectSwitch(1, false);
    EXPECT_TRUE(audio->uiClick->mute());
}

TEST_F(SettingTest, ToggleMusicTwiceGoesOffAndBackOnWithAClickEachTime) {
    audio->PlayMainMusic(0);
    setting->ToggleMusic();
    EXPECT_EQ(Pref(PrefKeys::Music), 1);
    EXPECT_TRUE(audio->background->mute());
    ExpectSwitch(0, false);
    setting->ToggleMusic();
    EXPECT_EQ(Pref(PrefKeys::Music), 0);
    ExpectSwitch(0, true);

    const auto clicks = EventsOn(world, "uiClick");
    ASSERT_EQ(clicks.size(), 2u);
    for (const auto& c : clicks) {
        // Both clicks are heard even with music off, since uiClick follows the sound switch and
        // not the music one.
        EXPECT_EQ(c.clip, "ui_click");
        EXPECT_FALSE(c.muted);
    }
    EXPECT_EQ(Pref(PrefKeys::Sound), 0);
    EXPECT_FALSE(audio->zombieDead->mute());
}

TEST_F(SettingTest, SoundOffLetsItsOwnClickBeHeardThenSilencesEffectsButNotMusic) {
    audio->PlayMainMusic(0);
    setting->ToggleSound();
    EXPECT_EQ(Pref(PrefKeys::Sound), 1);
    // Ten steps give the click time to end, after which the mute that was waiting for it is
    // applied.
    for (int i = 0; i < 10; ++i)
        world.StepFixed();
    ExpectSwitch(1, false);
    EXPECT_FALSE(audio->background->mute());

    const auto clicks = EventsOn(world, "uiClick");
    // Two events in this order: the click plays unmuted, then its channel is muted. The other way
    // round the player would not hear the press.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].kind, AudioEvent::Kind::OneShot);
    EXPECT_FALSE(clicks[0].muted);
    EXPECT_EQ(clicks[1].kind, AudioEvent::Kind::Mute);

    // Play calls are still made and recorded while sound is off. They only carry the muted flag.
    audio->PlayZombieDie();
    audio->PlayClick();
    EXPECT_TRUE(EventsOn(world, "zombieDead").back().muted);
    EXPECT_TRUE(EventsOn(world, "uiClick").back().muted);

    // Back on: the click of that press plays while muted and is unmuted with the rest.
    setting->ToggleSound();
    EXPECT_EQ(Pref(PrefKeys::Sound), 0);
    ExpectSwitch(1, true);
    EXPECT_TRUE(audio->uiClick->isPlaying());
}

TEST_F(SettingTest, SoundOffThenStraightBackOnClicksBothTimes) {
    setting->ToggleSound();
    // Makes sure the second press comes while the mute of the first is still waiting, which is the
    // case under test.
    ASSERT_TRUE(audio->clickMutePending()) << "the first click is still sounding";
    setting->ToggleSound();
    world.StepFixed();
    std::vector<AudioEvent> clicks;
    // Mute and unmute events land on the same channel, so only the one-shots are kept as clicks.
    for (const AudioEvent& e : EventsOn(world, "uiClick"))
        if (e.kind == AudioEvent::Kind::OneShot) clicks.push_back(e);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_FALSE(clicks[0].muted);
    EXPECT_FALSE(clicks[1].muted);
    ExpectSwitch(1, true);
}

TEST_F(SettingTest, VolumesAreKeptUnderKeysOfTheirOwn) {
    setting->SetVolume(0, 0.25f);
    setting->SetVolume(1, 0.0f);
    // The key holds the percentage taken off, not the volume: 0.25 is stored as 75 and 0.0 as 100.
    // A key that reads 0 therefore means full volume.
    EXPECT_EQ(Pref(PrefKeys::MusicVolumeDown), 75);
    EXPECT_EQ(Pref(PrefKeys::SoundVolumeDown), 100);
    EXPECT_EQ(Pref(PrefKeys::Music), 0) << "the switches keep their meaning";
    EXPECT_EQ(Pref(PrefKeys::Sound), 0);
    EXPECT_FLOAT_EQ(audio->zombieDead->volume(), 0.0f);
    EXPECT_FLOAT_EQ(audio->uiClick->volume(), 0.0f);
    setting->SetVolume(1, 0.6f);
    EXPECT_FLOAT_EQ(audio->zombieDead->volume(), 0.6f);
    // Volume and mute are separate: going to zero and back to 0.6 leaves the channel unmuted.
    EXPECT_FALSE(audio->zombieDead->mute());
}

TEST_F(SettingTest, QuitSettingClicksAndHidesThePanel) {
    setting->QuitSetting();
    EXPECT_FALSE(setting->object().activeSelf());
    EXPECT_EQ(EventsOn(world, "uiClick").size(), 1u);
}

// The icons, the pictures, the second label and the audio manager are all absent here. Loading and
// toggling must skip what is not there and still store both flags.
TEST(SettingAloneTest, WorksWithoutAnAudioManagerOrItsPictures) {
    World w;
    Setting* s = w.CreateObject("SettingPanel")->AddComponent<Setting>();
    s->_onText.push_back(w.CreateObject("MusicOn"));  // the sound labels are missing
    s->LoadInfo();
    s->ToggleMusic();
    s->ToggleSound();
    EXPECT_EQ(w.prefs().GetInt(PrefKeys::Music), 1);
    EXPECT_EQ(w.prefs().GetInt(PrefKeys::Sound), 1);
    EXPECT_FALSE(s->_onText[0]->activeSelf());
}

}  // namespace
}  // namespace dm
