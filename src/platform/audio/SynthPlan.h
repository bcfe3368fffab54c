#pragma once
// What a sound recipe or score asks the synthesiser for: voices laid into one mix. The reader in
// AudioSynth.cpp turns a file into a plan; rendering the plan gives the clip's samples.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dm {

// Bump whenever the same plan would render different samples: saved clips are keyed by it.
inline constexpr uint32_t kSynthVersion = 1;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Envelope {
    double attack = 0.002;
    double decay = 0;
    double sustain = 1;
    double release = 0.01;
    double curve = 1;  // >1 bends the segments towards an exponential fall

    bool operator==(const Envelope&) const = default;
};

// One oscillator note: an effect's part, or a note of a score's track.
struct SynthVoice {
    Wave wave = Wave::Sine;
    double start = 0;
    double duration = 0;  // held time; the release follows
    double gain = 1;
    bool hasFreq = false;
    double freq = 440;
    double freqEnd = 0;  // 0: no absolute end
    double slide = 0;    // semitones over the sounding length
    double duty = 0.5;
    double vibratoRate = 0;
    double vibratoDepth = 0;  // semitones
    Envelope env;
    double lowpass = 0;
    double lowpassEnd = 0;
    double highpass = 0;
    double drive = 1;
    double legato = 1;  // instruments only: share of a note that is held
    uint32_t seed = 1;  // the noise generator's

    bool operator==(const SynthVoice&) const = default;
};

struct SynthPlan {
    std::vector<SynthVoice> voices;
    size_t samples = 0;  // the mix's length
    bool wrap = false;   // a looping score: what sounds past the end goes on at the start
    double level = 1;    // > 0: a gain; < 0: scaled so that the loudest sample is -level
};

// The attack always completes, so a voice of duration 0 is a plain strike: attack, then release.
double HeldSeconds(const SynthVoice& v);
double SoundingSeconds(const SynthVoice& v);
size_t SampleCount(double seconds);

// The whole clip: every voice mixed, levelled and clamped to [-1, 1].
std::vector<float> RenderPlan(const SynthPlan& plan);

}  // namespace dm
