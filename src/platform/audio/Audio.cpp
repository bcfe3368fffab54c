/*
 * Mixes clips from many channels into one mono float stream and delivers it to the sound card or,
 * when no device is open, to a pull made once per Render phase. A source's setter stores the
 * value, makes the mixer channel on first use, then changes the mixer while holding the device
 * lock. The mixer is the state shared with SDL's thread, whose callback runs under that same lock.
 * Without a device the lock does nothing, because mixing then happens inside the frame, and
 * starts, stops and mute changes are recorded as events instead.
 */
#include "platform/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

namespace dm {

// ---- mixer -------------------------------------------------------------------------------------

AudioMixer::ChannelId AudioMixer::AddChannel() {
    ChannelId id;
    // Freed slots are reused before the list grows, the last freed first. An id kept after
    // RemoveChannel() may therefore come to name another source's channel.
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<ChannelId>(channels_.size());
        channels_.emplace_back();
    }
    // Taken only after emplace_back(), which may move the channels and would leave an earlier
    // reference dangling.
    Channel& c = channels_[id];
    c = Channel{};
    c.alive = true;
    // Reserved here so that the mixing thread never allocates.
    c.shots.reserve(kMaxOneShotsPerChannel);
    return id;
}

void AudioMixer::RemoveChannel(ChannelId id) {
    // Get() refuses a slot that is not alive, so removing an id twice in a row cannot put it on
    // the free list twice and give one slot to two sources.
    if (Channel* c = Get(id)) {
        *c = Channel{};
        free_.push_back(id);
    }
}

size_t AudioMixer::channelCount() const {
    return static_cast<size_t>(
        std::count_if(channels_.begin(), channels_.end(), [](auto& c) { return c.alive; }));
}

// Returns null for an id past the end and for a freed slot, so the calls built on it ignore such
// an id or answer with a default. The pointer is good only until AddChannel() next grows the list.
AudioMixer::Channel* AudioMixer::Get(ChannelId id) {
    return id < channels_.size() && channels_[id].alive ? &channels_[id] : nullptr;
}

const AudioMixer::Channel* AudioMixer::Get(ChannelId id) const {
    return id < channels_.size() && channels_[id].alive ? &channels_[id] : nullptr;
}

void AudioMixer::SetVolume(ChannelId id, float volume) {
    if (Channel* c = Get(id)) c->volume = volume;
}

void AudioMixer::SetMute(ChannelId id, bool mute) {
    if (Channel* c = Get(id)) c->mute = mute;
}

void AudioMixer::SetLoop(ChannelId id, bool loop) {
    if (Channel* c = Get(id)) c->loop = loop;
}

void AudioMixer::SetClip(ChannelId id, const AudioClip* clip) {
    if (Channel* c = Get(id)) {
        c->clip = clip;
        // A voice with a null clip is how an idle channel is marked. One-shots carry their own
        // clip and keep playing.
        c->main = Voice{};
    }
}

void AudioMixer::Play(ChannelId id) {
    // Calling this on a playing channel starts the clip over. With no clip assigned the voice gets
    // a null clip and stays idle.
    if (Channel* c = Get(id)) c->main = Voice{c->clip, 0, 1};
}

void AudioMixer::PlayOneShot(ChannelId id, const AudioClip* clip, float volumeScale) {
    Channel* c = Get(id);
    // An empty clip is turned away here, before it could push out a running shot just to end in
    // the next mix.
    if (!c || !clip || clip->samples.empty()) return;
    if (c->shots.size() >= kMaxOneShotsPerChannel) {
        // One-shots never loop, so the one furthest into its clip has been running longest. With
        // positions 300, 9000 and 4410 the second is replaced. Overwriting in place keeps the list
        // within the capacity reserved in AddChannel().
        auto oldest = std::max_element(c->shots.begin(), c->shots.end(), [](const Voice& a, const Voice& b) {
            return a.position < b.position;
        });
        *oldest = Voice{clip, 0, volumeScale};
        return;
    }
    c->shots.push_back(Voice{clip, 0, volumeScale});
}

void AudioMixer::Stop(ChannelId id) {
    if (Channel* c = Get(id)) {
        c->main = Voice{};
        c->shots.clear();
    }
}

bool AudioMixer::IsPlaying(ChannelId id) const {
    const Channel* c = Get(id);
    return c && (c->main.clip || !c->shots.empty());
}

double AudioMixer::PlaybackTime(ChannelId id) const {
    const Channel* c = Get(id);
    return c && c->main.clip ? static_cast<double>(c->main.position) / kAudioSampleRate : 0.0;
}

size_t AudioMixer::OneShotCount(ChannelId id) const {
    const Channel* c = Get(id);
    return c ? c->shots.size() : 0;
}

// Works in runs that stop at the end of the block or of the clip, whichever is nearer. A looping
// clip of 1000 samples at position 900 with a count of 512 is added in runs of 100 and 412, which
// leaves the position at 412. A clip that ends leaves the rest of out as it was.
bool AudioMixer::Advance(Voice& v, bool loop, float gain, float* out, size_t count) {
    const std::vector<float>& s = v.clip->samples;
    const size_t length = s.size();
    // With no samples each run would be 0 long, and a looping voice would never leave the loop
    // below.
    if (length == 0) return false;
    size_t done = 0;
    while (done < count) {
        size_t run = std::min(count - done, length - v.position);
        if (gain != 0)
            for (size_t i = 0; i < run; ++i)
                out[done + i] += s[v.position + i] * gain;
        done += run;
        v.position += run;
        // Checked right after the run, so position is below length whenever a run starts and
        // length - v.position cannot wrap.
        if (v.position == length) {
            if (!loop) return false;
            v.position = 0;
        }
    }
    return true;
}

void AudioMixer::Mix(float* out, size_t count) {
    // Advance() adds to what is there, so the block has to start silent.
    std::fill(out, out + count, 0.0f);
    const float master = masterMute_ ? 0.0f : master_;
    for (Channel& c : channels_) {
        if (!c.alive) continue;
        // A muted channel keeps advancing, only its gain is 0.
        const float gain = c.mute ? 0.0f : c.volume * master;
        if (c.main.clip && !Advance(c.main, c.loop, gain, out, count)) c.main = Voice{};
        for (size_t i = 0; i < c.shots.size();) {
            if (Advance(c.shots[i], false, gain * c.shots[i].scale, out, count)) {
                ++i;
            } else {
                // The last shot fills the gap and i stays where it is, so the moved shot is still
                // mixed into this block. The order of shots carries no meaning.
                c.shots[i] = c.shots.back();
                c.shots.pop_back();
            }
        }
    }
    // Soft knee above 0.8 so that many overlapping shots saturate instead of wrapping or clicking.
    constexpr float knee = 0.8f;
    // Samples up to the knee pass unchanged. A sum of 1.0 becomes 0.8 + 0.2 * tanh(1), about
    // 0.952, and 2.0 ends up just below 1. The curve leaves the knee with slope 1, so there is no
    // audible corner, and copysign gives negative samples their sign back.
    for (size_t i = 0; i < count; ++i) {
        float a = std::abs(out[i]);
        if (a > knee) out[i] = std::copysign(knee + (1 - knee) * std::tanh((a - knee) / (1 - knee)), out[i]);
    }
}

// ---- service -----------------------------------------------------------------------------------

AudioService::Lock::Lock(const AudioService& s) : device_(s.device_) {
    if (device_) SDL_LockAudioDevice(device_);
}

AudioService::Lock::~Lock() {
    if (device_) SDL_UnlockAudioDevice(device_);
}

AudioService::AudioService(World& world) : world_(world) {
    world_.AddHook(this);
}

AudioService::~AudioService() {
    // The device is closed first because its callback works on a raw pointer to this service, and
    // it has to be finished before the mixer is destroyed.
    CloseDevice();
    world_.RemoveHook(this);
}

// Runs on SDL's thread with the device lock already held, so it takes no Lock of its own. The size
// is given in bytes: 4096 of them are 1024 float samples.
void AudioService::Callback(void* self, uint8_t* stream, int bytes) {
    auto* s = static_cast<AudioService*>(self);
    s->mixer_.Mix(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
}

bool AudioService::OpenDevice() {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no sound (") + SDL_GetError() + "); playing silently");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioService::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our mono 44.1 kHz floats to whatever the device wants.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        Log::Warning(std::string("audio: cannot open a sound device (") + SDL_GetError() +
                     "); playing silently");
        // SDL counts how often a subsystem is started, so a failed open gives its own start back.
        // CloseDevice() does the same after a successful one.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused. Setting device_ before the unpause means that locks are already
    // real when the first callback arrives.
    device_ = dev;
    pendingSamples_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    Log::Info(std::string("audio: playing through ") + SDL_GetCurrentAudioDriver());
    return true;
}

void AudioService::CloseDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioService::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    Lock lock(*this);
    mixer_.SetMasterVolume(master_);
}

void AudioService::SetMasterMute(bool mute) {
    masterMute_ = mute;
    Lock lock(*this);
    mixer_.SetMasterMute(mute);
}

std::vector<AudioEvent> AudioService::EventsOf(const AudioSource& source) const {
    std::vector<AudioEvent> out;
    if (!source.hasChannel()) return out;
    for (const auto& e : events_)
        if (e.channel == source.channel()) out.push_back(e);
    return out;
}

void AudioService::StartCapture() {
    captured_.clear();
    capturing_ = true;
}

void AudioService::Record(AudioEvent::Kind kind, const AudioSource& source, const AudioClip* clip,
                          float volume) {
    if (!headless()) return;
    if (events_.size() >= kMaxEvents) {
        if (!eventsFull_) Log::Warning("audio: event record is full; later events are not recorded");
        eventsFull_ = true;
        return;
    }
    const Time& t = world_.time();
    events_.push_back(AudioEvent{kind, source.channel(), source.object().name,
                                 clip ? clip->name : std::string(), volume, source.mute() || masterMute_,
                                 t.time, t.unscaledTime, t.frameCount});
}

void AudioService::RunPhase(FramePhase phase) {
    // The headless output: pull the mix at the rate real playback would, in unscaled time.
    if (phase != FramePhase::Render || !headless()) return;
    // The part of a sample left over waits for the next frame. At 144 frames a second a frame is
    // worth 306.25 samples: three frames mix 306, the fourth 307, and the total of 1225 has no
    // drift.
    pendingSamples_ += static_cast<double>(world_.time().unscaledDeltaTime) * kAudioSampleRate;
    pendingSamples_ =
        std::min(pendingSamples_, static_cast<double>(kAudioSampleRate));  // a stall skips ahead
    const auto count = static_cast<size_t>(pendingSamples_);
    pendingSamples_ -= static_cast<double>(count);
    if (count == 0) return;
    // A frame's worth is 735 samples at 60 frames a second; a slow frame may take more once.
    if (scratch_.capacity() < count) scratch_.reserve(std::max<size_t>(count, 4096));
    scratch_.resize(count);
    mixer_.Mix(scratch_.data(), count);
    if (capturing_) {
        const size_t cap = static_cast<size_t>(kMaxCaptureSeconds) * kAudioSampleRate;
        // When 60 seconds, or 2,646,000 samples, are held, room is 0 and nothing more is appended.
        // Mixing still goes on, so the playheads keep moving.
        const size_t room = cap > captured_.size() ? cap - captured_.size() : 0;
        captured_.insert(captured_.end(), scratch_.begin(),
                         scratch_.begin() + static_cast<long>(std::min(room, count)));
    }
}

// ---- source ------------------------------------------------------------------------------------

AudioSource::~AudioSource() {
    // Without a service no channel was ever made. Otherwise the removal needs the lock, since
    // SDL's thread may be mixing this very channel, and the service must still be alive here.
    if (!service_) return;
    AudioService::Lock lock(*service_);
    service_->mixer_.RemoveChannel(channel_);
}

// Makes the mixer channel on the first call and copies the stored settings into it. Setters store
// their value before calling this, so a new channel already starts with it. The lock taken here is
// released before the caller takes its own.
AudioService& AudioSource::Channel() {
    if (!service_) {
        service_ = &world().Service<AudioService>();
        AudioService::Lock lock(*service_);
        AudioMixer& m = service_->mixer_;
        channel_ = m.AddChannel();
        m.SetClip(channel_, clip_);
        m.SetLoop(channel_, loop_);
        m.SetMute(channel_, mute_);
        m.SetVolume(channel_, volume_);
    }
    return *service_;
}

void AudioSource::SetClip(const AudioClip* clip) {
    clip_ = clip;
    AudioService& s = Channel();
    AudioService::Lock lock(s);
    s.mixer_.SetClip(channel_, clip);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    AudioService& s = Channel();
    AudioService::Lock lock(s);
    s.mixer_.SetLoop(channel_, loop);
}

void AudioSource::SetMute(bool mute) {
    // Setting the same mute again still reaches the mixer but adds no event.
    const bool changed = mute != mute_;
    mute_ = mute;
    AudioService& s = Channel();
    {
        AudioService::Lock lock(s);
        s.mixer_.SetMute(channel_, mute);
    }
    if (changed) s.Record(mute ? AudioEvent::Kind::Mute : AudioEvent::Kind::Unmute, *this, nullptr, volume_);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    AudioService& s = Channel();
    AudioService::Lock lock(s);
    s.mixer_.SetVolume(channel_, volume_);
}

void AudioSource::Play() {
    AudioService& s = Channel();
    if (!clip_) return;
    {
        AudioService::Lock lock(s);
        s.mixer_.Play(channel_);
    }
    s.Record(AudioEvent::Kind::Play, *this, clip_, volume_);
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    AudioService& s = Channel();
    if (!clip) return;
    volumeScale = std::max(volumeScale, 0.0f);
    {
        AudioService::Lock lock(s);
        s.mixer_.PlayOneShot(channel_, clip, volumeScale);
    }
    // The event holds the scale times the channel volume, so 0.5 on a channel at 0.8 is recorded
    // as 0.4. The mixer is given the scale alone, because Mix() applies the channel volume itself.
    s.Record(AudioEvent::Kind::OneShot, *this, clip, volumeScale * volume_);
}

void AudioSource::Stop() {
    AudioService& s = Channel();
    {
        AudioService::Lock lock(s);
        s.mixer_.Stop(channel_);
    }
    s.Record(AudioEvent::Kind::Stop, *this, nullptr, volume_);
}

bool AudioSource::isPlaying() const {
    // Asking does not create a channel; a source that never used one is simply not playing.
    if (!service_) return false;
    AudioService::Lock lock(*service_);
    return service_->mixer_.IsPlaying(channel_);
}

double AudioSource::time() const {
    if (!service_) return 0;
    AudioService::Lock lock(*service_);
    return service_->mixer_.PlaybackTime(channel_);
}

// ---- start-up ----------------------------------------------------------------------------------

size_t StartAudio(World& world, const std::filesystem::path& audioDir, bool headless) {
    AudioService& audio = world.Service<AudioService>();
    // A file that fails does not stop the others from loading. A folder that cannot be read counts
    // as one error.
    auto errors = audio.clips().LoadDirectory(audioDir);
    for (const auto& e : errors)
        Log::Error(e.ToString());
    if (!headless) audio.OpenDevice();
    return errors.size();
}

}  // namespace dm
