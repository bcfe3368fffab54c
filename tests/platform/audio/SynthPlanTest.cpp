/*
 * Compares the production synthesiser with a slow, direct implementation kept here as the
 * reference. Both receive the same SynthPlan, and Compare reduces the two sample vectors to a peak
 * and an rms difference that must stay under fixed limits. The plans come from the shipped JSON
 * files, from hand-picked edge cases and from a seeded random generator. Inside the tests, an
 * unqualified RenderPlan is the production one. A change to the sound must be made in both
 * implementations, or these tests fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <random>
#include <sstream>

#include "platform/audio/AudioSynth.h"
#include "platform/audio/SynthPlan.h"

using namespace dm;

namespace {

// The synthesiser as first written: libm per sample, one voice at a time. Slow, plainly right, and the
// sound the game shipped with; the fast one must not be told apart from it.
namespace reference {

constexpr double kRate = kAudioSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;

double Ads(const Envelope& e, double t) {
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) return 1 - (1 - e.sustain) * (t / e.decay);
    return e.sustain;
}

// The release falls in a straight line from whatever level was reached at the end of the hold, so
// letting go inside the decay causes no jump. The curve exponent is applied last, to the whole
// shape.
double EnvelopeAt(const Envelope& e, double held, double t) {
    double level;
    if (t < held) {
        level = Ads(e, t);
    } else {
        // Without a release the level drops to zero at once, which also avoids dividing by zero.
        double released = e.release > 0 ? 1 - (t - held) / e.release : 0;
        level = Ads(e, held) * std::max(0.0, released);
    }
    return e.curve == 1 ? level : std::pow(level, e.curve);
}

// Turns a cutoff in hertz into the share of the remaining distance that a one-pole filter covers
// per sample. It lies between 0 and 1 for a positive cutoff and grows with it.
double OnePole(double cutoff) {
    return 1 - std::exp(-kTwoPi * cutoff / kRate);
}

// Negative times count as zero, and the result is rounded to the nearest sample rather than cut
// off.
size_t Samples(double seconds) {
    return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kRate));
}

// Adds one voice to the mix. For each sample the order is oscillator, lowpass, highpass, drive,
// envelope and gain; changing the order changes the sound, because the drive is not linear.
void RenderPart(const SynthVoice& p, std::vector<double>& out, bool wrap) {
    if (out.empty()) return;
    const size_t first = Samples(p.start);
    // The hold lasts at least as long as the attack, so even a strike of zero duration reaches
    // full level. With attack 0.05 and release 0.1 such a strike sounds for 0.15 seconds.
    const double held = std::max(p.duration, p.env.attack);
    const size_t count = Samples(held + p.env.release);
    if (count == 0) return;
    const double f0 = p.freq;
    // An explicit end frequency wins over the slide. The slide is in semitones, so 12 doubles the
    // frequency and -12 halves it.
    const double f1 = p.freqEnd > 0 ? p.freqEnd : f0 * std::pow(2.0, p.slide / 12);
    // A constant factor per sample makes the sweep even in pitch: from 2000 to 50 Hz the halfway
    // point is about 316 Hz, not 1025.
    const double freqStep = std::pow(f1 / f0, 1.0 / static_cast<double>(count));
    const double lp0 = p.lowpass;
    const double lp1 = p.lowpassEnd > 0 ? p.lowpassEnd : lp0;
    // A start cutoff of zero means no lowpass, and the step of 1 avoids dividing by it.
    const double lpStep = lp0 > 0 ? std::pow(lp1 / lp0, 1.0 / static_cast<double>(count)) : 1;
    const double hpA = p.highpass > 0 ? OnePole(p.highpass) : 0;
    // Scales the driven signal so that an input of 1 still comes out as 1, however strong the
    // drive.
    const double driveNorm = p.drive > 1 ? 1 / std::tanh(p.drive) : 1;

    double freq = f0, cutoff = lp0, lpA = lp0 > 0 ? OnePole(lp0) : 0;
    // The hold phase starts at a full turn so that pitched noise draws its first value on the
    // first sample instead of opening with silence.
    double phase = 0, holdPhase = 1, sampleHeld = 0, lpState = 0, hpState = 0;
    // A xorshift generator never leaves zero, so a zero seed is replaced by 1.
    uint32_t rng = p.seed ? p.seed : 1;
    auto noise = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        // The generator yields 1 to 4294967295, which this maps to just above -1 up to exactly 1.
        return static_cast<double>(rng) / 2147483647.5 - 1;
    };
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double f = freq;
        // Vibrato bends only this sample's frequency and leaves the running sweep alone. The depth
        // is in semitones, so 12 swings between half and double.
        if (p.vibratoDepth > 0)
            f *= std::pow(2.0, p.vibratoDepth * std::sin(kTwoPi * p.vibratoRate * t) / 12);
        phase += f / kRate;
        // Taking off the floor removes several whole turns at once, which a frequency above the
        // sample rate needs.
        phase -= std::floor(phase);
        double x = 0;
        switch (p.wave) {
            case Wave::Sine:
                x = std::sin(kTwoPi * phase);
                break;
            case Wave::Square:
                // Subtracting the wave's mean removes the constant offset of an uneven duty. At
                // duty 0.1 the two levels are 1.8 and -0.2, and 0.1 * 1.8 - 0.9 * 0.2 is zero.
                x = (phase < p.duty ? 1 : -1) - (2 * p.duty - 1);
                break;
            case Wave::Saw:
                x = 2 * phase - 1;
                break;
            case Wave::Triangle:
                x = 1 - 4 * std::abs(phase - 0.5);
                break;
            case Wave::Noise:
                if (p.hasFreq) {
                    // Pitched noise keeps one random value until the phase completes a turn.
                    // However many turns one sample covers, only one value is drawn.
                    holdPhase += f / kRate;
                    if (holdPhase >= 1) {
                        holdPhase -= std::floor(holdPhase);
                        sampleHeld = noise();
                    }
                    x = sampleHeld;
                } else {
                    x = noise();
                }
                break;
        }
        if (lp0 > 0) {
            // The costly coefficient is recomputed only while the cutoff moves. The cutoff steps
            // before its use, unlike the frequency, which steps at the end of the loop.
            if (lpStep != 1) {
                cutoff *= lpStep;
                lpA = OnePole(cutoff);
            }
            lpState += lpA * (x - lpState);
            x = lpState;
        }
        if (hpA > 0) {
            // The state follows the slow part of the signal, and subtracting it leaves the fast
            // part.
            hpState += hpA * (x - hpState);
            x -= hpState;
        }
        // Driving before the envelope keeps the distortion equally strong while the note fades.
        if (p.drive > 1) x = std::tanh(p.drive * x) * driveNorm;
        x *= EnvelopeAt(p.env, held, t) * p.gain;
        size_t at = first + i;
        // A one-off drops what runs past its end. A loop folds it back to the front, as often as
        // needed: in a loop of 1000 samples, position 2500 lands on 500. The early return for an
        // empty mix keeps the divisor above zero.
        if (at >= out.size()) {
            if (!wrap) break;
            at %= out.size();
        }
        out[at] += x;
        freq *= freqStep;
    }
}

std::vector<float> RenderPlan(const SynthPlan& plan) {
    std::vector<double> mix(plan.samples, 0.0);
    for (const SynthVoice& v : plan.voices)
        RenderPart(v, mix, plan.wrap);
    double gain = plan.level;
    // A negative level asks for normalising: the loudest sample is brought to its absolute value.
    // With level -0.9 and a peak of 1.8 the gain is 0.5. A silent mix keeps a gain of 1 instead of
    // dividing by zero.
    if (gain < 0) {
        double loudest = 0;
        for (double v : mix)
            loudest = std::max(loudest, std::abs(v));
        gain = loudest > 0 ? -plan.level / loudest : 1;
    }
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<float>(std::clamp(mix[i] * gain, -1.0, 1.0));
    return out;
}

}  // namespace reference

struct Difference {
    double peak = 0;  // the largest difference of one sample
    // Holds the sum of squares while Compare loops and becomes the root mean square at its end.
    double rms = 0;
};

// Different lengths fail the test but do not end it; the common part is still measured.
Difference Compare(const std::vector<float>& a, const std::vector<float>& b) {
    Difference d;
    EXPECT_EQ(a.size(), b.size());
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const double e = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        d.peak = std::max(d.peak, std::abs(e));
        d.rms += e * e;
    }
    d.rms = n ? std::sqrt(d.rms / static_cast<double>(n)) : 0;
    return d;
}

// About -120 dB: 30 times finer than a 16-bit sample's step.
constexpr double kMaxPeak = 1e-6;
// Ten times stricter than the peak limit: a single sample may stray further than the signal as a
// whole.
constexpr double kMaxRms = 1e-7;

}  // namespace

TEST(SynthPlan, EveryShippedClipSoundsAsTheReferenceRendersIt) {
    const auto dir = std::filesystem::path(DUNMARROW_SOURCE_CONTENT) / "audio";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The last two arguments let the parser throw on bad input and accept comments in the
        // files.
        const auto root = nlohmann::json::parse(text.str(), nullptr, true, true);
        SynthPlanResult read = ReadSynthPlan(entry.path().stem().string(), "f", root);
        ASSERT_FALSE(read.error) << read.error->ToString();
        // Both renderers get the same parsed plan, so a difference can only come from rendering,
        // not from reading the file.
        Difference d = Compare(RenderPlan(read.plan), reference::RenderPlan(read.plan));
        EXPECT_LT(d.peak, kMaxPeak);
        EXPECT_LT(d.rms, kMaxRms);
    }
}

TEST(SynthPlan, EdgesOfTheVoiceSoundAsTheReferenceRendersThem) {
    struct Case {
        const char* name;
        SynthPlan plan;
    };
    // Level 1 is a plain gain, so an error in a voice's loudness is not hidden by normalising.
    auto one = [](SynthVoice v, size_t samples = 22050, bool wrap = false) {
        return SynthPlan{{v}, samples, wrap, 1};
    };
    SynthVoice noise{.wave = Wave::Noise, .duration = 0.05, .env = {.release = 0.05}};
    // Twelve noises and twelve notes overlap at different spacings, and the sum is normalised to a
    // peak of 0.9. Seeds start at 1 because the reference treats 0 as 1, which would make two
    // noises alike.
    auto repeated = [&](bool wrap) {
        SynthPlan plan{{}, 8000, wrap, -0.9};
        for (uint32_t i = 0; i < 12; ++i) {
            SynthVoice n = noise, s{.start = 0.02 * i, .duration = 0.05, .freq = 300, .env = {}};
            n.start = 0.015 * i;
            n.seed = i + 1;
            plan.voices.push_back(n);
            plan.voices.push_back(s);
        }
        return plan;
    };
    const Case cases[] = {
        // The phase moves more than a whole turn in one sample.
        {"vibrato above the sample rate", one({.wave = Wave::Saw,
                                               .duration = 0.2,
                                               .freq = 40000,
                                               .vibratoRate = 30,
                                               .vibratoDepth = 24,
                                               .env = {}})},
        {"no attack, no release", one({.wave = Wave::Triangle, .duration = 0.2, .env = {0, 0, 1, 0, 1}})},
        {"a strike shorter than its attack", one({.duration = 0, .env = {0.05, 0.1, 0.3, 0.1, 3}})},
        {"a release from inside the decay", one({.wave = Wave::Square,
                                                 .duration = 0.08,
                                                 .freq = 90,
                                                 .duty = 0.1,
                                                 .env = {0.01, 0.2, 0.2, 0.1, 0.5}})},
        {"a falling sweep through both filters and the drive", one({.wave = Wave::Saw,
                                                                    .duration = 0.3,
                                                                    .freq = 2000,
                                                                    .freqEnd = 50,
                                                                    .env = {},
                                                                    .lowpass = 20000,
                                                                    .lowpassEnd = 5,
                                                                    .highpass = 40,
                                                                    .drive = 50})},
        {"held noise above the sample rate's half", one({.wave = Wave::Noise,
                                                         .duration = 0.2,
                                                         .hasFreq = true,
                                                         .freq = 30000,
                                                         .env = {},
                                                         .lowpass = 300})},
        {"a tail longer than the whole loop",
         one({.duration = 0.05, .freq = 500, .env = {.release = 0.2}}, 1000, true)},
        {"a voice past the end of a one-off", one({.start = 0.6, .duration = 0.1, .env = {}})},
        {"repeated notes and noises, once", repeated(false)},
        {"repeated notes and noises, looping", repeated(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Difference d = Compare(RenderPlan(c.plan), reference::RenderPlan(c.plan));
        EXPECT_LT(d.peak, kMaxPeak);
        EXPECT_LT(d.rms, kMaxRms);
    }
}

// Voices drawn over every setting a file may give, a few at a time: what no list of cases thought of.
TEST(SynthPlan, DrawnVoicesSoundAsTheReferenceRendersThem) {
    // The fixed seed makes a failing round repeatable with the same standard library; the standard
    // leaves the exact output of the distributions open. Adding or removing a draw changes all the
    // voices after it.
    std::mt19937 rng(20261223);
    auto uniform = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    // Spreads draws evenly over octaves instead of hertz: half of those between 1 and 22050 fall
    // below about 148.
    auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, uniform(0, 1)); };
    for (int round = 0; round < 40; ++round) {
        SynthPlan plan;
        plan.samples = static_cast<size_t>(uniform(2000, 20000));
        plan.wrap = chance(0.5);
        plan.level = chance(0.5) ? -uniform(0.1, 1) : uniform(0, 1);
        // Cutting off the fraction gives one to three voices.
        for (int k = 0, n = static_cast<int>(uniform(1, 4)); k < n; ++k) {
            SynthVoice v;
            // The cast yields 0 to 4, one number for each of the five waves, so the bound has to
            // grow with the enum.
            v.wave = static_cast<Wave>(static_cast<int>(uniform(0, 5)));
            v.start = uniform(0, 0.4);
            v.duration = chance(0.2) ? 0 : uniform(0, 0.2);
            v.gain = uniform(0, 1);
            v.hasFreq = v.wave != Wave::Noise || chance(0.5);
            v.freq = logUniform(1, kAudioSampleRate);
            // End frequency and slide are drawn as alternatives because the first overrides the
            // second. A slide of 96 semitones is eight octaves, a factor of 256.
            if (chance(0.3))
                v.freqEnd = logUniform(1, kAudioSampleRate);
            else if (chance(0.3))
                v.slide = uniform(-96, 96);
            v.duty = uniform(0.01, 0.99);
            if (chance(0.4)) {
                v.vibratoRate = uniform(0, 50);
                v.vibratoDepth = uniform(0, 24);
            }
            // Braced initialisers are evaluated from left to right, so the order of the draws is
            // fixed here, which function arguments would not guarantee.
            v.env = {chance(0.2) ? 0 : uniform(0, 0.05), uniform(0, 0.1), uniform(0, 1),
                     chance(0.2) ? 0 : uniform(0, 0.2), chance(0.5) ? 1 : logUniform(0.1, 8)};
            if (chance(0.4)) v.lowpass = logUniform(1, 22050);
            // An end cutoff is ignored without a starting one, so it is drawn only when a lowpass
            // is set.
            if (v.lowpass > 0 && chance(0.5)) v.lowpassEnd = logUniform(1, 22050);
            if (chance(0.4)) v.highpass = logUniform(1, 22050);
            if (chance(0.3)) v.drive = uniform(1, 50);
            v.seed = static_cast<uint32_t>(rng());
            plan.voices.push_back(v);
        }
        SCOPED_TRACE(round);
        Difference d = Compare(RenderPlan(plan), reference::RenderPlan(plan));
        EXPECT_LT(d.peak, kMaxPeak);
        EXPECT_LT(d.rms, kMaxRms);
    }
}
