#pragma once
// Sound channels and the world's audio service.
//
// An `AudioSource` is a sound channel on a scene object: an assigned clip that Play() starts (looping or
// not), one-shots that overlap on the same channel, a volume, and a mute that keeps everything playing
// silently, so unmuting brings back whatever is still running. All channels are mixed by one `AudioMixer`
// that feeds either the SDL2 audio device (its callback, on SDL's thread) or the headless output (a
// frame hook that pulls the same mix every frame and records what was started on which channel).
// Headless is the default; `AudioService::OpenDevice()` switches to the sound card and stays headless,
// with a warning, when there is none.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioSynth.h"
#include "platform/scene/Object.h"
#include "platform/scene/World.h"

namespace dm {

class AudioService;
class AudioSource;

// Mixes channels of voices into mono float samples. Not thread-safe: the service locks around it.
// Mix() never allocates, so it may run on the audio thread.
class AudioMixer {
public:
    using ChannelId = uint32_t;
    static constexpr size_t kMaxOneShotsPerChannel = 16;  // the oldest is dropped beyond this

    ChannelId AddChannel();
    void RemoveChannel(ChannelId id);
    size_t channelCount() const;

    void SetVolume(ChannelId id, float volume);
    void SetMute(ChannelId id, bool mute);
    void SetLoop(ChannelId id, bool loop);
    void SetClip(ChannelId id, const AudioClip* clip);  // stops the assigned clip if it was playing
    void Play(ChannelId id);                            // the assigned clip, from its start
    void PlayOneShot(ChannelId id, const AudioClip* clip, float volumeScale);
    void Stop(ChannelId id);  // the assigned clip and every one-shot

    bool IsPlaying(ChannelId id) const;       // the assigned clip or any one-shot
    double PlaybackTime(ChannelId id) const;  // seconds into the assigned clip
    size_t OneShotCount(ChannelId id) const;

    void SetMasterVolume(float v) { master_ = v; }
    void SetMasterMute(bool m) { masterMute_ = m; }

    // Overwrites out[0..count) with the next samples of every channel and advances all playheads.
    // The sum is softly limited to [-1, 1].
    void Mix(float* out, size_t count);

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        size_t position = 0;
        float scale = 1;
    };
    struct Channel {
        bool alive = false;
        bool mute = false;
        bool loop = false;
        float volume = 1;
        const AudioClip* clip = nullptr;
        Voice main;  // clip null when idle
        std::vector<Voice> shots;
    };
    Channel* Get(ChannelId id);
    const Channel* Get(ChannelId id) const;
    // Adds the voice into out (when gain is not 0) and advances it; false once it has ended.
    static bool Advance(Voice& v, bool loop, float gain, float* out, size_t count);

    std::vector<Channel> channels_;
    std::vector<ChannelId> free_;
    float master_ = 1;
    bool masterMute_ = false;
};

// What a headless run saw happen on a channel.
struct AudioEvent {
    enum class Kind { OneShot, Play, Stop, Mute, Unmute };
    Kind kind;
    AudioMixer::ChannelId channel;
    std::string channelName;  // the source's object name
    std::string clip;         // empty for Stop, Mute and Unmute
    float volume;             // the one-shot's scale times the channel volume
    bool muted;               // the channel (or the master) was muted at that moment
    double time;              // game clock
    double unscaledTime;
    uint64_t frame;
};

// The world's audio: the mixer, the clip library and the back end. World::Service<AudioService>().
class AudioService final : public WorldService, public FrameHook {
public:
    explicit AudioService(World& world);
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    // Back ends. Opening fails softly: a warning in the log, and the service stays headless.
    bool OpenDevice();
    void CloseDevice();
    bool headless() const { return device_ == 0; }

    void SetMasterVolume(float volume);
    float masterVolume() const { return master_; }
    // Silences everything while keeping it running (a window that lost focus).
    void SetMasterMute(bool mute);
    bool masterMute() const { return masterMute_; }

    ClipLibrary& clips() { return clips_; }
    const ClipLibrary& clips() const { return clips_; }

    // Headless recording, oldest first; at most kMaxEvents are kept.
    static constexpr size_t kMaxEvents = 100000;
    const std::vector<AudioEvent>& events() const { return events_; }
    std::vector<AudioEvent> EventsOf(const AudioSource& source) const;
    void ClearEvents() { events_.clear(); }

    // Keeps the headless output (at most kMaxCaptureSeconds) for tests and tools.
    static constexpr int kMaxCaptureSeconds = 60;
    void StartCapture();
    void StopCapture() { capturing_ = false; }
    const std::vector<float>& captured() const { return captured_; }

    void RunPhase(FramePhase phase) override;

private:
    friend class AudioSource;
    class Lock {
    public:
        explicit Lock(const AudioService& s);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        uint32_t device_;
    };
    void Record(AudioEvent::Kind kind, const AudioSource& source, const AudioClip* clip, float volume);
    static void Callback(void* self, uint8_t* stream, int bytes);

    World& world_;
    AudioMixer mixer_;
    ClipLibrary clips_;
    uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when headless
    float master_ = 1;
    bool masterMute_ = false;
    double pendingSamples_ = 0;
    std::vector<float> scratch_;
    std::vector<AudioEvent> events_;
    bool eventsFull_ = false;
    bool capturing_ = false;
    std::vector<float> captured_;
};

// A sound channel (the engine's audio source). Settings are kept here for the main thread and passed on
// to the mixer; the channel itself is made on first use and let go with the component.
// Clips must outlive the channels that play them (the service's own library does).
class AudioSource final : public Component {
    DM_KIND(AudioSource)

public:
    // A copy has the same settings and gets its own, silent channel.
    ~AudioSource() override;

    const AudioClip* clip() const { return clip_; }
    void SetClip(const AudioClip* clip);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]

    void Play();
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1);
    void Stop();
    bool isPlaying() const;
    double time() const;  // seconds into the assigned clip

    AudioMixer::ChannelId channel() const { return channel_; }
    bool hasChannel() const { return service_ != nullptr; }

    // The loader keeps every asset for the whole run, so the channel may hold the clip by address.
    static void Describe(auto& kind) {
        kind.Property("clip", [](AudioSource& s, std::shared_ptr<const AudioClip> c) { s.SetClip(c.get()); })
            .Property("loop", [](AudioSource& s, bool v) { s.SetLoop(v); })
            .Property("mute", [](AudioSource& s, bool v) { s.SetMute(v); })
            .Property("volume", [](AudioSource& s, float v) { s.SetVolume(v); })
            .Op("Play", &AudioSource::Play)
            .Op("Stop", &AudioSource::Stop);
    }

private:
    AudioService& Channel();

    const AudioClip* clip_ = nullptr;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1;
    Runtime<AudioService*> service_;
    Runtime<AudioMixer::ChannelId> channel_;
};

// Start-up for a game run: loads the clips in audioDir into the world's library (each error goes to the
// log) and opens the sound device unless headless. Returns the number of files that failed.
size_t StartAudio(World& world, const std::filesystem::path& audioDir, bool headless);

}  // namespace dm
