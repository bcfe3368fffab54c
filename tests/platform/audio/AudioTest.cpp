/*
 * Steps a World without a sound card and checks what its audio service mixes and records. Tests
 * start a capture, act on AudioSource components, run fixed steps and then read single output
 * samples by index, where index 0 is the first sample after StartCapture. Clips have constant or
 * rising values, so the expected output can be worked out by hand from volumes and playhead
 * positions. Other tests read the event list that a headless service keeps, and the last one
 * switches between headless output and an SDL device.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/audio/Audio.h"
#include "platform/base/Log.h"

using namespace dm;

namespace {

constexpr size_t kFrame = kAudioSampleRate / 60;  // samples the headless output pulls per fixed step

// A flat signal makes each output sample the plain sum of the gains at work, wherever the
// playheads stand. The sample count is truncated, not rounded.
AudioClip Constant(std::string name, float value, double seconds) {
    AudioClip c;
    c.name = std::move(name);
    c.samples.assign(static_cast<size_t>(seconds * kAudioSampleRate), value);
    return c;
}

// Each sample tells its own position, so the output shows where a playhead is.
AudioClip Ramp(double seconds) {
    AudioClip c;
    c.name = "ramp";
    const size_t n = static_cast<size_t>(seconds * kAudioSampleRate);
    for (size_t i = 0; i < n; ++i)
        c.samples.push_back(0.5f * static_cast<float>(i) / static_cast<float>(n));
    return c;
}

class AudioTest : public ::testing::Test {
protected:
    // Each call creates a new object, even for a name already used, so two calls with one name
    // give two separate sources.
    AudioSource& Source(const char* name) { return *world.CreateObject(name)->AddComponent<AudioSource>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.StepFixed();
    }
    // The at() call throws when the index lies beyond what was captured, so a test that steps too
    // few frames fails instead of reading stray memory.
    float Out(size_t i) const { return audio.captured().at(i); }

    // The world must be declared before the reference below, because members are initialised in
    // declaration order and the service comes out of the world.
    World world;
    AudioService& audio = world.Service<AudioService>();
};

}  // namespace

TEST_F(AudioTest, OneShotsOverlapOnOneChannel) {
    AudioClip shot = Constant("shot", 0.25f, 0.1);  // six frames long
    AudioSource& s = Source("characterAttack");
    audio.StartCapture();
    s.PlayOneShot(&shot);
    Frames(3);
    s.PlayOneShot(&shot);
    EXPECT_TRUE(s.isPlaying());
    Frames(10);
    // The first shot fills frames 0 to 5 and the second, started after three steps, frames 3 to 8.
    // Frames 1, 4, 7 and 10 therefore hear one, two, one and no shots.
    EXPECT_FLOAT_EQ(Out(kFrame), 0.25f);      // the first alone
    EXPECT_FLOAT_EQ(Out(4 * kFrame), 0.5f);   // both together: the second did not cut the first off
    EXPECT_FLOAT_EQ(Out(7 * kFrame), 0.25f);  // the second alone
    EXPECT_FLOAT_EQ(Out(10 * kFrame), 0.0f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, VolumesMultiplyAndTheSumIsLimited) {
    struct Case {
        float channelVolume, master, shotScale;
        bool channelMute, masterMute;
        int shots;
        float expected;
    };
    // The clip's level is 0.5, so the third row expects 0.5 * 1 * 0.5 * 0.5 = 0.125. The last
    // row's expected value is not read, since the branch for several shots checks a range.
    const Case cases[] = {
        {1, 1, 1, false, false, 1, 0.5f},         {0.5f, 1, 1, false, false, 1, 0.25f},
        {1, 0.5f, 0.5f, false, false, 1, 0.125f}, {1, 1, 1, true, false, 1, 0.0f},
        {1, 1, 1, false, true, 1, 0.0f},          {1, 1, 1, false, false, 3, 0.0f /* limited, below */},
    };
    AudioClip clip = Constant("c", 0.5f, 1.0);
    for (const auto& c : cases) {
        AudioSource& s = Source("ch");
        s.SetVolume(c.channelVolume);
        s.SetMute(c.channelMute);
        audio.SetMasterVolume(c.master);
        audio.SetMasterMute(c.masterMute);
        for (int i = 0; i < c.shots; ++i)
            s.PlayOneShot(&clip, c.shotScale);
        // The capture restarts for each case, so that Out(0) is this case's first sample and not
        // that of an earlier one.
        audio.StartCapture();
        Frames(1);
        if (c.shots == 1) {
            EXPECT_FLOAT_EQ(Out(0), c.expected);
        } else {
            // 1.5 in sum: softly squeezed under full scale, still louder than one shot.
            EXPECT_GT(Out(0), 0.9f);
            EXPECT_LT(Out(0), 1.0f);
        }
        // Sources of earlier cases stay in the world, and the clip lasts a full second, so a shot
        // left running would add to the next case's output.
        s.Stop();
    }
    // Volumes above full are clamped to 1.
    audio.SetMasterVolume(3);
    EXPECT_EQ(audio.masterVolume(), 1.0f);
}

TEST_F(AudioTest, MuteKeepsThePlayheadRunningAndUnmuteResumesMidClip) {
    AudioClip ramp = Ramp(2.0);
    AudioSource& music = Source("background");
    music.SetClip(&ramp);
    audio.StartCapture();
    music.Play();
    Frames(30);
    music.SetMute(true);
    Frames(30);
    EXPECT_TRUE(music.isPlaying());
    // Thirty audible and thirty muted frames make 60 steps, or one second: the playhead counts
    // both.
    EXPECT_NEAR(music.time(), 1.0, 1e-3);
    music.SetMute(false);
    Frames(1);
    // This is the last sample before the mute, so muting takes effect exactly at the frame
    // boundary.
    EXPECT_FLOAT_EQ(Out(30 * kFrame - 1), ramp.samples[30 * kFrame - 1]);
    // The stride of 101 spot-checks the muted half second without an assertion for each sample.
    for (size_t i = 30 * kFrame; i < 60 * kFrame; i += 101)
        ASSERT_EQ(Out(i), 0.0f) << i;
    // Back a second in, not where it was muted.
    EXPECT_FLOAT_EQ(Out(60 * kFrame), ramp.samples[60 * kFrame]);
    EXPECT_TRUE(music.mute() == false);
}

TEST_F(AudioTest, AnAssignedClipLoopsOrEnds) {
    AudioClip clip = Constant("tick", 0.5f, 0.1);
    AudioSource& s = Source("background");
    s.SetClip(&clip);
    s.SetLoop(true);
    audio.StartCapture();
    s.Play();
    // Sixty frames are ten passes of the six-frame clip, so the loop point is crossed many times
    // while time() stays within one pass.
    Frames(60);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_LT(s.time(), 0.1);
    for (size_t i = 0; i < 60 * kFrame; i += 37)
        ASSERT_EQ(Out(i), 0.5f) << i;  // no gap at the loop point

    // Looping switched off: the current pass plays out, then it stops.
    s.SetLoop(false);
    // Seven frames outlast one six-frame pass, so the clip has ended wherever its playhead stood
    // when looping was switched off.
    Frames(7);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0);

    // Play restarts from the beginning; Stop ends the clip and every one-shot.
    s.Play();
    s.PlayOneShot(&clip);
    Frames(1);
    // Exactly one frame of progress shows that the playhead started from zero again.
    EXPECT_NEAR(s.time(), static_cast<double>(kFrame) / kAudioSampleRate, 1e-9);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());

    // A new clip stops the old one; Play without a clip does nothing.
    s.Play();
    s.SetClip(nullptr);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, HeadlessRecordsWhatStartedOnWhichChannelAndWhen) {
    AudioClip click = Constant("click", 0.1f, 0.05);
    AudioClip theme = Constant("theme", 0.1f, 5);
    AudioSource& ui = Source("uiClick");
    AudioSource& music = Source("background");
    music.SetClip(&theme);
    music.SetVolume(0.5f);
    // Two steps first, so that the frame number recorded for the first shot is 2 and cannot be
    // mistaken for a default zero.
    Frames(2);
    ui.PlayOneShot(&click);
    world.time().timeScale = 0;  // a paused game: the game clock stops, the frames and sound go on
    Frames(1);
    music.Play();
    ui.SetMute(true);
    ui.PlayOneShot(&click, 0.5f);
    music.Stop();

    using K = AudioEvent::Kind;
    const auto& ev = audio.events();
    // The five events are one-shot, play, mute, one-shot and stop; setting a clip or a volume
    // records nothing. The assertion ends the test on another count, which keeps the indexing
    // below in range.
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].kind, K::OneShot);
    EXPECT_EQ(ev[0].channelName, "uiClick");
    EXPECT_EQ(ev[0].clip, "click");
    EXPECT_EQ(ev[0].frame, 2u);
    EXPECT_DOUBLE_EQ(ev[0].time, 2 * static_cast<double>(world.time().fixedStep));
    EXPECT_FALSE(ev[0].muted);
    EXPECT_EQ(ev[1].kind, K::Play);
    EXPECT_EQ(ev[1].channelName, "background");
    EXPECT_EQ(ev[1].clip, "theme");
    EXPECT_FLOAT_EQ(ev[1].volume, 0.5f);
    EXPECT_EQ(ev[1].frame, 3u);
    // With the time scale at zero the game time stays the same between the two events, while the
    // frame number and the unscaled time move on.
    EXPECT_DOUBLE_EQ(ev[1].time, ev[0].time);
    EXPECT_GT(ev[1].unscaledTime, ev[0].unscaledTime);
    EXPECT_EQ(ev[2].kind, K::Mute);
    EXPECT_EQ(ev[3].kind, K::OneShot);
    EXPECT_TRUE(ev[3].muted);
    // The recorded volume keeps the shot's scale of 0.5 although the channel is muted; the mute is
    // reported separately.
    EXPECT_FLOAT_EQ(ev[3].volume, 0.5f);
    EXPECT_EQ(ev[4].kind, K::Stop);

    auto uiEvents = audio.EventsOf(ui);
    ASSERT_EQ(uiEvents.size(), 3u);
    for (const auto& e : uiEvents)
        EXPECT_EQ(e.channelName, "uiClick");
    audio.ClearEvents();
    EXPECT_TRUE(audio.events().empty());
}

TEST_F(AudioTest, ClonesGetTheirOwnChannelAndDestroyedSourcesFallSilent) {
    AudioClip clip = Constant("c", 0.5f, 2);
    SceneObject* original = world.CreateObject("zombieDead");
    AudioSource* a = original->AddComponent<AudioSource>();
    a->SetVolume(0.3f);
    a->SetLoop(true);
    a->SetClip(&clip);
    SceneObject* copy = world.Instantiate(*original);
    AudioSource* b = copy->GetComponent<AudioSource>();
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->volume(), 0.3f);
    EXPECT_TRUE(b->loop());
    EXPECT_EQ(b->clip(), &clip);

    // The copy is made loud and muted after cloning. If both shared one channel, the original
    // would fall silent too instead of giving 0.5 * 0.3 = 0.15.
    b->SetVolume(1);
    b->SetMute(true);
    a->Play();
    EXPECT_FALSE(a->mute());
    EXPECT_NE(a->channel(), b->channel());
    audio.StartCapture();
    Frames(1);
    EXPECT_FLOAT_EQ(Out(0), 0.15f);

    world.Destroy(original);
    Frames(2);  // destroyed at the end of the first
    // Captured frame 0 was played before the destruction and frame 1 is the step that carries it
    // out, so frame 2 is the first that must be silent.
    EXPECT_EQ(Out(2 * kFrame), 0.0f);
}

TEST_F(AudioTest, WithoutASoundCardTheServiceStaysHeadlessAndSaysSo) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    MemoryLogSink log;

    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_FALSE(audio.OpenDevice());
    EXPECT_TRUE(audio.headless());
    EXPECT_TRUE(log.Contains("playing silently"));
    AudioClip clip = Constant("c", 0.5f, 1);
    Source("ch").PlayOneShot(&clip);
    // A failed open leaves the service recording events as before.
    EXPECT_EQ(audio.events().size(), 1u);

    // SDL's silent driver stands in for a sound card: the callback thread mixes, state changes lock it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL can be built without its dummy driver, so this part is skipped when the device does not
    // open.
    if (audio.OpenDevice()) {
        EXPECT_FALSE(audio.headless());
        EXPECT_TRUE(log.Contains("audio: playing through dummy"));
        AudioSource& s = Source("ch2");
        s.SetClip(&clip);
        s.Play();
        s.PlayOneShot(&clip);
        Frames(2);
        s.SetMute(true);
        EXPECT_TRUE(s.isPlaying());
        // The one event is still the headless shot from above; the Play, the shot and the mute
        // made with the device open added none.
        EXPECT_EQ(audio.events().size(), 1u);  // only headless runs record
        audio.CloseDevice();
        EXPECT_TRUE(audio.headless());
    }
    if (saved)
        setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}
