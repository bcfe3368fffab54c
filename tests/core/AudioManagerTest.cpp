/*
 * Checks which clip the audio manager plays on which channel, and how the music and sound switches
 * act on it. The tests call the manager and then read the audio service's list of events, which
 * records plays and mutes with their channel, clip and time; the channels themselves are asked for
 * their state. Time passes only when a test steps the world, so anything that waits, such as the
 * delayed mute of the click channel, needs Frames. Saved settings are read when the manager is
 * made and must be stored before that.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FrontEndKit.h"
#include "core/AudioManager.h"
#include "platform/base/Log.h"
#include "platform/save/PrefStore.h"

namespace dm {
namespace {

using testkit::EventsOn;

class AudioManagerTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.StepFixed();
    }
    const std::vector<AudioEvent>& Events() { return world.Service<AudioService>().events(); }

    // Must stay above audio, whose initializer builds the manager inside this world.
    World world;
    AudioManager* audio = testkit::MakeAudioManager(world);
};

// The call is kept as text too, to name the failing row in the trace.
struct ChannelCase {
    const char* call;
    std::function<void(AudioManager&)> play;
    const char* channel;
    const char* clip;
};

TEST_F(AudioManagerTest, EachOperationPlaysItsClipOnceAtFullVolumeOnItsChannel) {
    const std::vector<ChannelCase> cases = {
        {"PlayGunSound(0)", [](AudioManager& a) { a.PlayGunSound(0); }, "characterAttack", "gun_pistol"},
        {"PlayGunSound(6)", [](AudioManager& a) { a.PlayGunSound(6); }, "characterAttack", "gun_rocket"},
        {"BasketStick", [](AudioManager& a) { a.BasketStick(); }, "characterAttack", "melee_swing"},
        {"OutOfAmmo", [](AudioManager& a) { a.OutOfAmmo(); }, "characterAttack", "empty_click"},
        {"PlayAudioZombieRise", [](AudioManager& a) { a.PlayAudioZombieRise(); }, "zombieRaise",
         "zombie_rise"},
        {"PlayZombieDie", [](AudioManager& a) { a.PlayZombieDie(); }, "zombieDead", "zombie_die"},
        {"PlayExplosionBomb", [](AudioManager& a) { a.PlayExplosionBomb(); }, "explosion", "explosion"},
        {"PlayPlayerHurt(0)", [](AudioManager& a) { a.PlayPlayerHurt(0); }, "playerGetHurt", "hero_hurt_0"},
        {"PlayPlayerHurt(1)", [](AudioManager& a) { a.PlayPlayerHurt(1); }, "playerGetHurt", "hero_hurt_1"},
        {"PlayPlayerDie(1)", [](AudioManager& a) { a.PlayPlayerDie(1); }, "playerGetHurt", "hero_die_1"},
        {"AddCoin", [](AudioManager& a) { a.AddCoin(); }, "coinAdd", "coin"},
        {"PlayClick", [](AudioManager& a) { a.PlayClick(); }, "uiClick", "ui_click"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Empties the list left by the row before; the size of 1 checked below then means that
        // this call played once and nothing else.
        world.Service<AudioService>().ClearEvents();
        c.play(*audio);
        ASSERT_EQ(Events().size(), 1u);
        const AudioEvent& e = Events()[0];
        EXPECT_EQ(e.kind, AudioEvent::Kind::OneShot);
        EXPECT_EQ(e.channelName, c.channel);
        EXPECT_EQ(e.clip, c.clip);
        EXPECT_FLOAT_EQ(e.volume, 1.0f);
    }
}

TEST_F(AudioManagerTest, ZombieAttackTakesItsClipFromTheSharedDraw) {
    std::set<std::string> heard;
    for (int i = 0; i < 60; ++i) {
        // A copy of the generator, not a reference: drawing from it foretells the manager's next
        // number and leaves the world's own sequence where it was.
        Random expected = world.random();  // the draw the manager is about to make
        const int r = expected.Range(0, 3);
        audio->PlayZombieAttack();
        ASSERT_EQ(Events().back().channelName, "zombieAttack");
        EXPECT_EQ(Events().back().clip, "zombie_attack_" + std::to_string(r));
        heard.insert(Events().back().clip);
    }
    // The draw gives 0, 1 or 2, as the upper bound 3 is left out. Sixty rounds are plenty for each
    // of the three to turn up.
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(AudioManagerTest, MainMusicReplacesTheTrackAndStartsItFromTheBeginning) {
    audio->PlayMainMusic(0);
    Frames(30);
    audio->PlayMainMusic(1);
    const auto events = EventsOn(world, "background");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, AudioEvent::Kind::Play);
    EXPECT_EQ(events[1].clip, "music_gameplay");
    EXPECT_EQ(audio->background->clip()->name, "music_gameplay");
    // The first track had run for 30 frames, so a position of 0 shows that the new one did not
    // take over the old one's place.
    EXPECT_DOUBLE_EQ(audio->background->time(), 0.0);
    EXPECT_TRUE(audio->background->loop());  // looping is the channel's own setting
}

TEST_F(AudioManagerTest, MissingClipsAndIndicesOutsideTheListsPlayNothingAndWarnOnce) {
    // Has to exist before the calls below, as it collects what is logged while it lives.
    MemoryLogSink log;
    audio->PlayMainMusic(0);
    audio->zombieDieSound = nullptr;
    // Leaves index 0 as the one attack clip, while the draw still ranges over three.
    audio->zombieAttackSound.resize(1);
    audio->uiClick = nullptr;
    world.Service<AudioService>().ClearEvents();
    for (int round = 0; round < 2; ++round) {
        audio->PlayGunSound(7);
        audio->PlayGunSound(-1);
        audio->PlayPlayerHurt(2);
        audio->PlayPlayerDie(-1);
        audio->PlayZombieDie();
        audio->PlayClick();
        audio->PlayMainMusic(2);
    }
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(audio->background->clip()->name, "music_home");  // the music keeps going
    EXPECT_TRUE(audio->background->isPlaying());
    size_t warnings = 0;
    for (const auto& e : log.entries)
        warnings += e.level == LogLevel::Warning;
    // Seven different faults, each met in both rounds: 14 calls, but one warning for each fault.
    EXPECT_EQ(warnings, 7u);
    EXPECT_TRUE(log.Contains("gunSounds[7]"));

    for (int i = 0; i < 30; ++i)
        audio->PlayZombieAttack();  // draws 1 and 2 find no clip
    for (const auto& e : Events())
        EXPECT_EQ(e.clip, "zombie_attack_0");
}

TEST_F(AudioManagerTest, MusicStateMutesOnlyTheMusicChannel) {
    audio->PlayMainMusic(0);
    audio->SetMusicState(false);
    EXPECT_TRUE(audio->background->mute());
    EXPECT_TRUE(audio->background->isPlaying());  // runs on silently
    // A mute is an event as well, so an empty list shows that the other channels were not
    // switched.
    for (const auto& name : testkit::ChannelNames())
        if (name != "background") {
            EXPECT_TRUE(EventsOn(world, name).empty()) << name;
        }
    audio->SetMusicState(true);
    EXPECT_FALSE(audio->background->mute());
}

TEST_F(AudioManagerTest, SoundStateMutesTheEightEffectChannelsAndLeavesMusicAlone) {
    audio->PlayMainMusic(0);
    audio->SetSoundState(false);
    // The click channel goes silent at once with the rest here because no click is sounding; the
    // next test has the other case.
    Ref<AudioSource> effects[] = {audio->characterAttack, audio->playerGetHurt, audio->zombieDead,
                                  audio->zombieAttack,    audio->zombieRaise,   audio->coinAdd,
                                  audio->explosion,       audio->uiClick};
    for (auto& ch : effects)
        EXPECT_TRUE(ch->mute()) << ch->object().name;
    EXPECT_FALSE(audio->background->mute());

    // Muted effects keep playing silently, so unmuting brings back what still sounds.
    audio->PlayExplosionBomb();
    EXPECT_TRUE(Events().back().muted);
    EXPECT_TRUE(audio->explosion->isPlaying());
    audio->SetSoundState(true);
    for (auto& ch : effects)
        EXPECT_FALSE(ch->mute()) << ch->object().name;
    EXPECT_TRUE(audio->explosion->isPlaying());
}

TEST_F(AudioManagerTest, TheClickBeforeSoundGoesOffIsHeardToItsEnd) {
    AudioService& service = world.Service<AudioService>();
    // Started before the click, so that the captured samples begin no later than the sound they
    // are compared with.
    service.StartCapture();
    audio->PlayClick();
    // Sound goes off in the same frame as the click, as when the click comes from the sound switch
    // itself. The other effects mute now, the click channel only after its clip has ended.
    audio->SetSoundState(false);
    EXPECT_TRUE(audio->coinAdd->mute());
    EXPECT_FALSE(audio->uiClick->mute());
    audio->PlayClick();  // a second press while the first click sounds is not heard
    // Two frames more than the click needs, which leaves room for the delayed mute to be carried
    // out.
    Frames(8);           // the click lasts six frames
    EXPECT_TRUE(audio->uiClick->mute());

    const auto clicks = EventsOn(world, "uiClick");
    // The second press adds no event at all, not even a muted one, so the list holds the first
    // click and the later mute.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].kind, AudioEvent::Kind::OneShot);
    EXPECT_FALSE(clicks[0].muted);
    EXPECT_EQ(clicks[1].kind, AudioEvent::Kind::Mute);
    // Six frames at 60 a second are 0.1 s. The small allowance is for rounding in the summed frame
    // times.
    EXPECT_GE(clicks[1].unscaledTime, clicks[0].unscaledTime + 0.1 - 1e-6);
    // The whole click reached the output.
    const auto& out = service.captured();
    ASSERT_GE(out.size(), static_cast<size_t>(0.1 * kAudioSampleRate));
    // Just short of the click's end at 0.1 s; a mute that came early would leave 0 here.
    EXPECT_FLOAT_EQ(out[static_cast<size_t>(0.09 * kAudioSampleRate)], 0.25f);

    audio->PlayClick();
    EXPECT_TRUE(EventsOn(world, "uiClick").back().muted);
}

TEST_F(AudioManagerTest, SoundBackOnBeforeTheClickEndsCancelsTheMute) {
    audio->PlayClick();
    audio->SetSoundState(false);
    audio->SetSoundState(true);
    // Long enough for a mute still waiting to take effect, so a forgotten one would be noticed.
    Frames(8);
    EXPECT_FALSE(audio->uiClick->mute());
    EXPECT_FALSE(audio->clickMutePending());
}

TEST_F(AudioManagerTest, SoundOffWithNoClickSoundingMutesAtOnce) {
    audio->PlayClick();
    // Lets the click finish first, so the switch finds nothing left to wait for.
    Frames(8);
    audio->SetSoundState(false);
    EXPECT_TRUE(audio->uiClick->mute());
}

TEST(AudioManagerStartTest, TheSavedSwitchesAndVolumesApplyWhenTheGameStarts) {
    World world;
    // A stored 1 means switched off. The volumes are stored as percent taken away: 40 leaves 1 -
    // 0.4 = 0.6, and 250 would leave -1.5, which is held at 0.
    world.prefs().SetInt("Music", 1);
    world.prefs().SetInt("Sound", 1);
    world.prefs().SetInt("SoundVolumeDown", 40);
    world.prefs().SetInt("MusicVolumeDown", 250);  // out of range: held at silent
    AudioManager* audio = testkit::MakeAudioManager(world);
    EXPECT_TRUE(audio->background->mute()) << "before any settings panel is opened";
    EXPECT_TRUE(audio->zombieDead->mute());
    EXPECT_TRUE(audio->uiClick->mute());
    EXPECT_FLOAT_EQ(audio->explosion->volume(), 0.6f);
    EXPECT_FLOAT_EQ(audio->background->volume(), 0.0f);
}

TEST(AudioManagerInstanceTest, OnlyTheFirstOfAWorldIsRegisteredAndAnotherWorldsIsIgnored) {
    World w;
    AudioManager* first = testkit::MakeAudioManager(w);
    AudioManager* copy = testkit::MakeAudioManager(w, "Copy");
    EXPECT_EQ(AudioManager::Instance(), first);
    // The second manager is only marked at this point. Its object goes away in the step below,
    // after which the search finds one manager.
    EXPECT_TRUE(copy->object().destroyPending());
    w.StepFixed();
    std::vector<AudioManager*> all;
    w.FindObjectsOfType(all, true);
    EXPECT_EQ(all.size(), 1u);

    World other;  // now the current world
    EXPECT_EQ(AudioManager::Instance(), nullptr);
}

}  // namespace
}  // namespace dm
