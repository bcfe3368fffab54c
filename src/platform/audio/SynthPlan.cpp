#include "platform/audio/SynthPlan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <unordered_map>

#include "platform/audio/AudioSynth.h"

namespace dm {

namespace {

constexpr double kSampleRate = kAudioSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;

// ---- per-sample maths ----------------------------------------------------------------------------
// libm's sin, pow and exp were nearly all of the start-up time. These agree with them to about 1e-11,
// far below what a 16-bit sample can hold, and are inlined into the sample loops.

// 2^x for x in about [-1022, 1022]: 2^round(x) from the exponent bits times a series on the rest.
[[gnu::always_inline]] inline double Exp2(double x) {
    constexpr double kRound = 0x1.8p52;  // adding it rounds to an integer held in the low bits
    x = std::clamp(x, -1022.0, 1022.0);
    const double shifted = x + kRound;
    const double n = shifted - kRound;
    const double u = (x - n) * std::numbers::ln2;  // |u| <= ln2 / 2
    // e^u to u^10: the first term left out is below 1e-12 of the result.
    double p = 1.0 / 3628800;
    p = p * u + 1.0 / 362880;
    p = p * u + 1.0 / 40320;
    p = p * u + 1.0 / 5040;
    p = p * u + 1.0 / 720;
    p = p * u + 1.0 / 120;
    p = p * u + 1.0 / 24;
    p = p * u + 1.0 / 6;
    p = p * u + 0.5;
    p = p * u + 1;
    p = p * u + 1;
    const uint64_t bits = (std::bit_cast<uint64_t>(shifted) + 1023) << 52;
    return p * std::bit_cast<double>(bits);
}

// log2(x) for a positive normal x: the exponent bits plus 2 atanh((m - 1) / (m + 1)) on the mantissa.
[[gnu::always_inline]] inline double Log2(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    int e = static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
    if (m > std::numbers::sqrt2) {
        m *= 0.5;
        ++e;
    }
    const double s = (m - 1) / (m + 1);  // |s| <= 0.1716
    const double s2 = s * s;
    double p = 1.0 / 15;
    p = p * s2 + 1.0 / 13;
    p = p * s2 + 1.0 / 11;
    p = p * s2 + 1.0 / 9;
    p = p * s2 + 1.0 / 7;
    p = p * s2 + 1.0 / 5;
    p = p * s2 + 1.0 / 3;
    p = p * s2 + 1;
    return e + 2 * s * p * std::numbers::log2e;
}

// x^c for x in [0, 1] (an envelope level).
[[gnu::always_inline]] inline double PowUnit(double x, double c) {
    if (c == 2) return x * x;  // the usual bend
    if (!(x > 0x1p-1000)) return 0;
    return Exp2(c * Log2(x));
}

// sin(2 pi x) for x in [0, 1).
[[gnu::always_inline]] inline double SinTurn(double x) {
    // sin(2 pi x) = -sin(2 pi y) with y = x - 1/2; then fold y onto [-1/4, 1/4].
    double y = x - 0.5;
    if (y > 0.25) y = 0.5 - y;
    if (y < -0.25) y = -0.5 - y;
    const double z = kTwoPi * y;
    const double z2 = z * z;
    // The series to z^15: the first term left out is below 1e-11.
    double p = -1.0 / 1307674368000;
    p = p * z2 + 1.0 / 6227020800;
    p = p * z2 - 1.0 / 39916800;
    p = p * z2 + 1.0 / 362880;
    p = p * z2 - 1.0 / 5040;
    p = p * z2 + 1.0 / 120;
    p = p * z2 - 1.0 / 6;
    p = p * z2 + 1;
    return -z * p;
}

[[gnu::always_inline]] inline double Tanh(double x) {
    const double a = std::min(std::abs(x), 20.0);  // tanh(20) is 1 in a double
    const double t = 1 - 2 / (Exp2(2 * std::numbers::log2e * a) + 1);
    return x < 0 ? -t : t;
}

// The coefficient of a one-pole filter at a cutoff in Hz.
[[gnu::always_inline]] inline double OnePole(double cutoff) {
    return 1 - Exp2(-kTwoPi * std::numbers::log2e * cutoff / kSampleRate);
}

// ---- voices --------------------------------------------------------------------------------------

// A score repeats the same note many times; only the start and, for noise, the seed tell the copies apart.
SynthVoice Shape(SynthVoice v) {
    v.start = 0;
    if (v.wave != Wave::Noise) v.seed = 0;
    return v;
}

struct ShapeHash {
    size_t operator()(const SynthVoice& v) const {
        const double fields[] = {v.duration,    v.gain,        v.freq,         v.freqEnd,    v.slide,
                                 v.duty,        v.vibratoRate, v.vibratoDepth, v.env.attack, v.env.decay,
                                 v.env.sustain, v.env.release, v.env.curve,    v.lowpass,    v.lowpassEnd,
                                 v.highpass,    v.drive};
        uint64_t h = 1469598103934665603u ^ (static_cast<uint64_t>(v.wave) << 8) ^ v.seed;
        for (double f : fields)
            h = (h ^ std::bit_cast<uint64_t>(f)) * 1099511628211u;
        return static_cast<size_t>(h);
    }
};

// The time of sample i, in seconds.
double TimeOf(size_t i) {
    return static_cast<double>(i) * (1 / kSampleRate);
}

// The first sample in [lo, hi) at which `reached` holds, given that it holds from there on.
template <class Pred>
size_t FirstWhere(size_t lo, size_t hi, Pred reached) {
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (reached(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Multiplies out by the envelope and the gain, segment by segment: attack and decay ramps, the held
// sustain, then the release ramp down to 0.
void ApplyEnvelope(const SynthVoice& v, std::span<double> out) {
    const Envelope& e = v.env;
    const double held = HeldSeconds(v);
    const size_t n = out.size();
    const size_t heldEnd = FirstWhere(0, n, [&](size_t i) { return TimeOf(i) >= held; });
    const size_t attackEnd = FirstWhere(0, heldEnd, [&](size_t i) { return TimeOf(i) >= e.attack; });
    const size_t decayEnd =
        FirstWhere(attackEnd, heldEnd, [&](size_t i) { return TimeOf(i) - e.attack >= e.decay; });
    const double gain = v.gain;
    auto shaped = [&e](double level) { return e.curve == 1 ? level : PowUnit(level, e.curve); };
    auto ramp = [&](size_t from, size_t to, auto level) {
        if (e.curve == 1) {
            for (size_t i = from; i < to; ++i)
                out[i] *= level(TimeOf(i)) * gain;
        } else {
            for (size_t i = from; i < to; ++i)
                out[i] *= PowUnit(level(TimeOf(i)), e.curve) * gain;
        }
    };
    const double perAttack = 1 / e.attack, perDecay = 1 / e.decay, perRelease = 1 / e.release;
    ramp(0, attackEnd, [=](double t) { return t * perAttack; });
    ramp(attackEnd, decayEnd, [&](double t) { return 1 - (1 - e.sustain) * ((t - e.attack) * perDecay); });
    const double sustain = shaped(e.sustain) * gain;
    for (size_t i = decayEnd; i < heldEnd; ++i)
        out[i] *= sustain;
    // The release falls from wherever the held part stopped, perhaps inside the attack or decay.
    const double top = held < e.attack             ? held / e.attack
                       : held - e.attack < e.decay ? 1 - (1 - e.sustain) * ((held - e.attack) / e.decay)
                                                   : e.sustain;
    if (e.release > 0)
        ramp(heldEnd, n, [&](double t) { return top * std::max(0.0, 1 - (t - held) * perRelease); });
    else
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(heldEnd), out.end(), 0.0);
}

constexpr size_t kBlock = 256;  // a multiple of 4

// A one-pole filter, y += a (x - y), over a block: low-pass keeps y, high-pass keeps x - y. Written as
// y = b y + a x with b = 1 - a and four samples a step, so that the chain from one step to the next is
// one multiply and one add rather than four of each.
template <bool kHighPass>
void OnePoleBlock(double& state, double a, double* x, size_t n) {
    const double b = 1 - a, b2 = b * b, b3 = b2 * b, b4 = b2 * b2;
    double y = state;
    auto put = [](double& xi, double yi) { xi = kHighPass ? xi - yi : yi; };
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const double u1 = a * x[i], u2 = a * x[i + 1], u3 = a * x[i + 2], u4 = a * x[i + 3];
        const double c2 = b * u1 + u2;
        const double c3 = b * c2 + u3;
        const double c4 = b * c3 + u4;
        put(x[i], b * y + u1);
        put(x[i + 1], b2 * y + c2);
        put(x[i + 2], b3 * y + c3);
        y = b4 * y + c4;
        put(x[i + 3], y);
    }
    for (; i < n; ++i) {
        y = b * y + a * x[i];
        put(x[i], y);
    }
    state = y;
}

// Each sample's phase advance, in turns: a geometric slide times the vibrato. Worked out in four lanes,
// each four samples a step, so that no sample waits on the one before.
class Pitch {
public:
    Pitch(const SynthVoice& v, size_t count) : depth_(v.vibratoDepth / 12) {
        const double end = v.freqEnd > 0 ? v.freqEnd : v.freq * std::pow(2.0, v.slide / 12);
        const double step = std::pow(end / v.freq, 1.0 / static_cast<double>(count));
        step4_ = step * step * step * step;
        // The vibrato's sine turns by a fixed angle a sample: a rotation, exact to about 1e-16 a step.
        const double angle = kTwoPi * v.vibratoRate / kSampleRate;
        turnCos_ = std::cos(4 * angle);
        turnSin_ = std::sin(4 * angle);
        double f = v.freq / kSampleRate;
        for (int k = 0; k < 4; ++k) {
            advance_[k] = f;
            f *= step;
            cos_[k] = std::cos(k * angle);
            sin_[k] = std::sin(k * angle);
        }
    }

    // Fills out[0, n) and on to the next multiple of 4, which out must have room for.
    void Advances(double* out, size_t n) {
        for (size_t i = 0; i < n; i += 4) {
            for (int k = 0; k < 4; ++k) {
                out[i + k] = advance_[k];
                advance_[k] *= step4_;
            }
        }
        if (depth_ == 0) return;
        for (size_t i = 0; i < n; i += 4) {
            for (int k = 0; k < 4; ++k) {
                out[i + k] *= Exp2(depth_ * sin_[k]);
                const double c = cos_[k] * turnCos_ - sin_[k] * turnSin_;
                sin_[k] = sin_[k] * turnCos_ + cos_[k] * turnSin_;
                cos_[k] = c;
            }
        }
    }

private:
    double advance_[4], cos_[4], sin_[4];
    double step4_, depth_, turnCos_, turnSin_;
};

// Fills x with a wave given each sample's phase advance. The phase wraps sample by sample, as it always
// did: a square wave's edge falls on the same sample, even where the phase lands right on the duty.
template <class Shape>
void Oscillate(double& phase, const double* advance, double* x, size_t n, Shape shape) {
    for (size_t i = 0; i < n; ++i) {
        phase += advance[i];
        while (phase >= 1)
            phase -= 1;
        x[i] = shape(phase);
    }
}

// Renders a voice from sample 0 into out, which is SampleCount(SoundingSeconds(v)) long.
void RenderSamples(const SynthVoice& p, std::span<double> out) {
    const size_t count = out.size();
    Pitch pitch(p, count);
    const double lp0 = p.lowpass;
    const double lp1 = p.lowpassEnd > 0 ? p.lowpassEnd : lp0;
    const double lpStep = lp0 > 0 ? std::pow(lp1 / lp0, 1.0 / static_cast<double>(count)) : 1;
    const double hpA = p.highpass > 0 ? OnePole(p.highpass) : 0;
    const double driveNorm = p.drive > 1 ? 1 / std::tanh(p.drive) : 1;
    const double duty = p.duty, dutyOffset = 2 * p.duty - 1;

    double cutoff = lp0, lpA = lp0 > 0 ? OnePole(lp0) : 0;
    double phase = 0, holdPhase = 1, sampleHeld = 0, lpState = 0, hpState = 0;
    uint32_t rng = p.seed ? p.seed : 1;
    auto noise = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return static_cast<double>(rng) * (1 / 2147483647.5) - 1;
    };
    double advance[kBlock], sweep[kBlock], x[kBlock];
    for (size_t b = 0; b < count; b += kBlock) {
        const size_t n = std::min(kBlock, count - b);
        pitch.Advances(advance, n);
        switch (p.wave) {
            case Wave::Sine:
                Oscillate(phase, advance, x, n, SinTurn);
                break;
            case Wave::Square:
                // Without its DC offset, so that narrow pulses do not push the mix off centre.
                Oscillate(phase, advance, x, n, [=](double ph) { return (ph < duty ? 1 : -1) - dutyOffset; });
                break;
            case Wave::Saw:
                Oscillate(phase, advance, x, n, [](double ph) { return 2 * ph - 1; });
                break;
            case Wave::Triangle:
                Oscillate(phase, advance, x, n, [](double ph) { return 1 - 4 * std::abs(ph - 0.5); });
                break;
            case Wave::Noise:
                if (p.hasFreq) {
                    // Sample and hold at the pitch.
                    for (size_t i = 0; i < n; ++i) {
                        holdPhase += advance[i];
                        if (holdPhase >= 1) {
                            while (holdPhase >= 1)
                                holdPhase -= 1;
                            sampleHeld = noise();
                        }
                        x[i] = sampleHeld;
                    }
                } else {
                    for (size_t i = 0; i < n; ++i)
                        x[i] = noise();
                }
                break;
        }
        if (lp0 > 0 && lpStep != 1) {
            for (size_t i = 0; i < n; ++i) {
                cutoff *= lpStep;
                sweep[i] = cutoff;
            }
            for (size_t i = 0; i < n; ++i)
                sweep[i] = OnePole(sweep[i]);
            for (size_t i = 0; i < n; ++i) {
                lpState += sweep[i] * (x[i] - lpState);
                x[i] = lpState;
            }
        } else if (lp0 > 0) {
            OnePoleBlock<false>(lpState, lpA, x, n);
        }
        if (hpA > 0) OnePoleBlock<true>(hpState, hpA, x, n);
        if (p.drive > 1) {
            for (size_t i = 0; i < n; ++i)
                x[i] = Tanh(p.drive * x[i]) * driveNorm;
        }
        std::copy_n(x, n, out.begin() + static_cast<std::ptrdiff_t>(b));
    }
    ApplyEnvelope(p, out);
}

// Adds a rendered voice into the mix from sample `first`.
void AddAt(std::span<const double> voice, std::span<double> mix, size_t first, bool wrap) {
    if (mix.empty()) return;
    if (!wrap) {
        if (first >= mix.size()) return;
        const size_t n = std::min(voice.size(), mix.size() - first);
        for (size_t i = 0; i < n; ++i)
            mix[first + i] += voice[i];
        return;
    }
    size_t at = first % mix.size();
    while (!voice.empty()) {
        const size_t n = std::min(voice.size(), mix.size() - at);
        for (size_t i = 0; i < n; ++i)
            mix[at + i] += voice[i];
        voice = voice.subspan(n);
        at = 0;
    }
}

}  // namespace

double HeldSeconds(const SynthVoice& v) {
    return std::max(v.duration, v.env.attack);
}

double SoundingSeconds(const SynthVoice& v) {
    return HeldSeconds(v) + v.env.release;
}

size_t SampleCount(double seconds) {
    return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kSampleRate));
}

std::vector<float> RenderPlan(const SynthPlan& plan) {
    std::vector<double> mix(plan.samples, 0.0);
    // Each distinct note is rendered once and added at every start.
    std::unordered_map<SynthVoice, std::vector<size_t>, ShapeHash> starts;
    std::vector<const SynthVoice*> order;
    for (const SynthVoice& v : plan.voices) {
        auto [it, added] = starts.try_emplace(Shape(v));
        if (added) order.push_back(&it->first);
        it->second.push_back(SampleCount(v.start));
    }
    std::vector<double> samples;
    for (const SynthVoice* shape : order) {
        samples.resize(SampleCount(SoundingSeconds(*shape)));  // every sample is written
        if (samples.empty()) continue;
        RenderSamples(*shape, samples);
        for (size_t first : starts.find(*shape)->second)
            AddAt(samples, mix, first, plan.wrap);
    }

    double gain = plan.level;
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

}  // namespace dm
