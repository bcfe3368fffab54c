#include "platform/audio/AudioSynth.h"
#include "platform/content/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

namespace dm {

namespace {

using nlohmann::json;

constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxParts = 64;
constexpr size_t kMaxTracks = 8;
constexpr size_t kMaxNotesPerTrack = 2048;
// Seconds of sounding notes a score may ask for in all (tails included): bounds load time.
constexpr double kMaxRenderSeconds = 600;
constexpr double kSampleRate = kAudioSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Envelope {
    double attack = 0.002;
    double decay = 0;
    double sustain = 1;
    double release = 0.01;
    double curve = 1;  // >1 bends the segments towards an exponential fall
};

struct Part {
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
    uint32_t seed = 1;
};

// Internal: thrown by the readers, caught at the entry point.
struct Fail {
    std::string path;
    std::string message;
};

[[noreturn]] void Throw(std::string path, std::string message) {
    throw Fail{std::move(path), std::move(message)};
}

std::string Fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A value for a message. Nested lists and objects are summarised, not dumped: dumping recurses, and a
// hostile file may nest very deep.
std::string Show(const json& v) {
    if (v.is_structured()) {
        bool flat = v.size() <= 8;
        for (const auto& item : v)
            flat = flat && !item.is_structured();
        if (!flat && v.is_object()) return "an object";
        if (!flat) return "a list of " + std::to_string(v.size()) + (v.size() == 1 ? " item" : " items");
    }
    std::string s = v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

std::string JoinNames(std::initializer_list<std::string_view> names) {
    std::string out;
    for (auto n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

void ExpectObject(const json& j, const std::string& path) {
    if (!j.is_object()) Throw(path, "expected an object, got " + Show(j));
}

void CheckKeys(const json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Throw(JsonPointer(path, it.key()), "unknown key; expected one of " + JoinNames(allowed));
    }
}

const json* Get(const json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const json& Require(const json& obj, const std::string& path, std::string_view key) {
    const json* v = Get(obj, key);
    if (!v) Throw(path, "missing key \"" + std::string(key) + "\"");
    return *v;
}

double NumberValue(const json& v, const std::string& path, double lo, double hi) {
    if (!v.is_number()) Throw(path, "expected a number, got " + Show(v));
    double d = v.get<double>();
    if (!(d >= lo && d <= hi)) Throw(path, Fmt(d) + " is out of range " + Fmt(lo) + " to " + Fmt(hi));
    return d;
}

double Number(const json& obj, const std::string& path, std::string_view key, double lo, double hi,
              double def) {
    const json* v = Get(obj, key);
    return v ? NumberValue(*v, JsonPointer(path, key), lo, hi) : def;
}

double RequireNumber(const json& obj, const std::string& path, std::string_view key, double lo, double hi) {
    return NumberValue(Require(obj, path, key), JsonPointer(path, key), lo, hi);
}

bool Bool(const json& obj, const std::string& path, std::string_view key, bool def) {
    const json* v = Get(obj, key);
    if (!v) return def;
    if (!v->is_boolean()) Throw(JsonPointer(path, key), "expected true or false, got " + Show(*v));
    return v->get<bool>();
}

Wave ReadWave(const json& v, const std::string& path) {
    static constexpr std::pair<std::string_view, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                                   {"square", Wave::Square},
                                                                   {"saw", Wave::Saw},
                                                                   {"triangle", Wave::Triangle},
                                                                   {"noise", Wave::Noise}};
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        for (auto& [name, wave] : kWaves)
            if (s == name) return wave;
    }
    Throw(path, "expected one of sine, square, saw, triangle, noise, got " + Show(v));
}

uint32_t Hash(std::string_view s, uint32_t salt) {
    uint32_t h = 2166136261u ^ salt;
    for (char c : s)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h ? h : 1;
}

// The settings shared by effect parts and instruments. Which keys are allowed is the caller's business.
void ReadVoice(const json& j, const std::string& path, Part& p, bool instrument) {
    p.wave = ReadWave(Require(j, path, "wave"), JsonPointer(path, "wave"));
    p.gain = Number(j, path, "gain", 0, 8, 1);
    p.duty = Number(j, path, "duty", 0.01, 0.99, 0.5);
    p.slide = Number(j, path, "slide", -96, 96, 0);
    p.drive = Number(j, path, "drive", 1, 50, 1);
    p.lowpass = Number(j, path, "lowpass", 1, 22050, 0);
    p.lowpassEnd = Number(j, path, "lowpassEnd", 1, 22050, 0);
    if (p.lowpassEnd > 0 && p.lowpass <= 0)
        Throw(JsonPointer(path, "lowpassEnd"), "needs \"lowpass\" as its start");
    p.highpass = Number(j, path, "highpass", 1, 22050, 0);
    if (const json* v = Get(j, "vibrato")) {
        std::string vp = JsonPointer(path, "vibrato");
        ExpectObject(*v, vp);
        CheckKeys(*v, vp, {"rate", "depth"});
        p.vibratoRate = RequireNumber(*v, vp, "rate", 0, 50);
        p.vibratoDepth = RequireNumber(*v, vp, "depth", 0, 24);
    }
    if (const json* v = Get(j, "envelope")) {
        std::string ep = JsonPointer(path, "envelope");
        ExpectObject(*v, ep);
        CheckKeys(*v, ep, {"attack", "decay", "sustain", "release", "curve"});
        // Instruments play many notes: short tails keep a score's render time bounded.
        double maxRelease = instrument ? 4 : kMaxEffectSeconds;
        p.env.attack = Number(*v, ep, "attack", 0, kMaxEffectSeconds, p.env.attack);
        p.env.decay = Number(*v, ep, "decay", 0, kMaxEffectSeconds, p.env.decay);
        p.env.sustain = Number(*v, ep, "sustain", 0, 1, p.env.sustain);
        p.env.release = Number(*v, ep, "release", 0, maxRelease, p.env.release);
        p.env.curve = Number(*v, ep, "curve", 0.1, 8, p.env.curve);
    }
}

Part ReadEffectPart(const json& j, const std::string& path) {
    ExpectObject(j, path);
    CheckKeys(j, path,
              {"wave", "start", "duration", "gain", "freq", "freqEnd", "slide", "duty", "vibrato", "envelope",
               "lowpass", "lowpassEnd", "highpass", "drive"});
    Part p;
    ReadVoice(j, path, p, false);
    p.start = Number(j, path, "start", 0, kMaxEffectSeconds, 0);
    p.duration = RequireNumber(j, path, "duration", 0, kMaxEffectSeconds);
    const json* f = Get(j, "freq");
    if (f) {
        p.hasFreq = true;
        p.freq = NumberValue(*f, JsonPointer(path, "freq"), 1, kSampleRate);
    } else if (p.wave != Wave::Noise) {
        Throw(path, "missing key \"freq\"");
    }
    p.freqEnd = Number(j, path, "freqEnd", 1, kSampleRate, 0);
    if (p.freqEnd > 0 && !p.hasFreq) Throw(JsonPointer(path, "freqEnd"), "needs \"freq\" as its start");
    if (p.freqEnd > 0 && p.slide != 0)
        Throw(JsonPointer(path, "freqEnd"), "use either \"freqEnd\" or \"slide\", not both");
    return p;
}

Part ReadInstrument(const json& j, const std::string& path) {
    ExpectObject(j, path);
    CheckKeys(j, path,
              {"wave", "gain", "slide", "duty", "vibrato", "envelope", "lowpass", "lowpassEnd", "highpass",
               "drive", "legato"});
    Part p;
    ReadVoice(j, path, p, true);
    p.legato = Number(j, path, "legato", 0.01, 1, 1);
    p.hasFreq = true;
    return p;
}

// ---- rendering ---------------------------------------------------------------------------------

double Ads(const Envelope& e, double t) {
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) return 1 - (1 - e.sustain) * (t / e.decay);
    return e.sustain;
}

double EnvelopeAt(const Envelope& e, double held, double t) {
    double level;
    if (t < held) {
        level = Ads(e, t);
    } else {
        double released = e.release > 0 ? 1 - (t - held) / e.release : 0;
        level = Ads(e, held) * std::max(0.0, released);
    }
    return e.curve == 1 ? level : std::pow(level, e.curve);
}

double OnePole(double cutoff) {
    return 1 - std::exp(-kTwoPi * cutoff / kSampleRate);
}

size_t Samples(double seconds) {
    return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kSampleRate));
}

// The attack always completes, so a part of duration 0 is a plain strike: attack, then release.
double HeldSeconds(const Part& p) {
    return std::max(p.duration, p.env.attack);
}
double SoundingSeconds(const Part& p) {
    return HeldSeconds(p) + p.env.release;
}

// Adds one part into out. Samples past the end wrap to the start when `wrap`, else are dropped.
void RenderPart(const Part& p, std::vector<double>& out, bool wrap) {
    if (out.empty()) return;
    const size_t first = Samples(p.start);
    const size_t count = Samples(SoundingSeconds(p));
    if (count == 0) return;
    const double f0 = p.freq;
    const double f1 = p.freqEnd > 0 ? p.freqEnd : f0 * std::pow(2.0, p.slide / 12);
    const double freqStep = std::pow(f1 / f0, 1.0 / static_cast<double>(count));
    const double lp0 = p.lowpass;
    const double lp1 = p.lowpassEnd > 0 ? p.lowpassEnd : lp0;
    const double lpStep = lp0 > 0 ? std::pow(lp1 / lp0, 1.0 / static_cast<double>(count)) : 1;
    const double hpA = p.highpass > 0 ? OnePole(p.highpass) : 0;
    const double driveNorm = p.drive > 1 ? 1 / std::tanh(p.drive) : 1;
    const double held = HeldSeconds(p);

    double freq = f0, cutoff = lp0, lpA = lp0 > 0 ? OnePole(lp0) : 0;
    double phase = 0, holdPhase = 1, sampleHeld = 0, lpState = 0, hpState = 0;
    uint32_t rng = p.seed ? p.seed : 1;
    auto noise = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return static_cast<double>(rng) / 2147483647.5 - 1;
    };
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double f = freq;
        if (p.vibratoDepth > 0)
            f *= std::pow(2.0, p.vibratoDepth * std::sin(kTwoPi * p.vibratoRate * t) / 12);
        phase += f / kSampleRate;
        phase -= std::floor(phase);
        double x = 0;
        switch (p.wave) {
            case Wave::Sine:
                x = std::sin(kTwoPi * phase);
                break;
            case Wave::Square:
                // Without its DC offset, so that narrow pulses do not push the mix off centre.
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
                    holdPhase += f / kSampleRate;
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
            if (lpStep != 1) {
                cutoff *= lpStep;
                lpA = OnePole(cutoff);
            }
            lpState += lpA * (x - lpState);
            x = lpState;
        }
        if (hpA > 0) {
            hpState += hpA * (x - hpState);
            x -= hpState;
        }
        if (p.drive > 1) x = std::tanh(p.drive * x) * driveNorm;
        x *= EnvelopeAt(p.env, held, t) * p.gain;
        size_t at = first + i;
        if (at >= out.size()) {
            if (!wrap) break;
            at %= out.size();
        }
        out[at] += x;
        freq *= freqStep;
    }
}

// The clip's level: either a plain "gain", or "peak", which scales the mix so that its loudest sample is
// that.
double ReadLevel(const json& root) {
    const json* peak = Get(root, "peak");
    if (!peak) return Number(root, "", "gain", 0, 8, 1);
    if (Get(root, "gain")) Throw("/peak", "use either \"gain\" or \"peak\", not both");
    return -NumberValue(*peak, "/peak", 0.01, 1);
}

// level > 0 is a gain; level < 0 asks for a peak of -level.
std::unique_ptr<AudioClip> Finish(std::string name, const std::vector<double>& mix, double level) {
    double gain = level;
    if (level < 0) {
        double loudest = 0;
        for (double v : mix)
            loudest = std::max(loudest, std::abs(v));
        gain = loudest > 0 ? -level / loudest : 1;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::move(name);
    clip->samples.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        clip->samples[i] = static_cast<float>(std::clamp(mix[i] * gain, -1.0, 1.0));
    return clip;
}

std::unique_ptr<AudioClip> ReadEffect(std::string name, const json& root) {
    CheckKeys(root, "", {"duration", "gain", "peak", "parts"});
    const double duration = RequireNumber(root, "", "duration", 0.001, kMaxEffectSeconds);
    const double gain = ReadLevel(root);
    const json& parts = Require(root, "", "parts");
    if (!parts.is_array() || parts.empty())
        Throw("/parts", "expected a non-empty list of parts, got " + Show(parts));
    if (parts.size() > kMaxParts) Throw("/parts", "at most " + std::to_string(kMaxParts) + " parts");
    std::vector<double> mix(Samples(duration), 0.0);
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string path = JsonPointer("/parts", i);
        Part p = ReadEffectPart(parts[i], path);
        double end = p.start + SoundingSeconds(p);
        if (end > duration + 1e-6)
            Throw(path, "ends at " + Fmt(end) +
                            " s (start + duration + release), after the clip's duration of " + Fmt(duration) +
                            " s");
        p.seed = Hash(name, static_cast<uint32_t>(i));
        RenderPart(p, mix, false);
    }
    return Finish(std::move(name), mix, gain);
}

struct Note {
    double freq = 0;  // 0: a rest
    double beats = 0;
};

// "C4", "F#3", "Bb2"; A4 is 440 Hz.
bool ParsePitch(std::string_view s, double& freq) {
    static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
    int semi = kSemis[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#')
        ++semi, ++i;
    else if (s[i] == 'b')
        --semi, ++i;
    int octave = 0;
    auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), octave);
    if (ec != std::errc() || ptr != s.data() + s.size() || octave < 0 || octave > 9) return false;
    int midi = 12 * (octave + 1) + semi;
    freq = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

void ReadNotes(const json& list, const std::string& path, std::vector<Note>& notes) {
    if (!list.is_array()) Throw(path, "expected a list of strings of notes, got " + Show(list));
    for (size_t li = 0; li < list.size(); ++li) {
        std::string lp = JsonPointer(path, li);
        if (!list[li].is_string()) Throw(lp, "expected a string of notes, got " + Show(list[li]));
        std::istringstream in(list[li].get<std::string>());
        std::string tok;
        for (int ti = 1; in >> tok; ++ti) {
            auto bad = [&](std::string_view why) {
                Throw(lp, "note " + std::to_string(ti) + " \"" + tok + "\": " + std::string(why));
            };
            size_t colon = tok.find(':');
            if (colon == std::string::npos) bad("expected pitch:beats, as in C4:1 or R:0.5");
            std::string_view pitch(tok.data(), colon);
            std::string_view len(tok.data() + colon + 1, tok.size() - colon - 1);
            Note n;
            if (pitch != "R" && !ParsePitch(pitch, n.freq))
                bad("unknown pitch; expected a letter A-G, # or b, and an octave 0-9, or R");
            auto [ptr, ec] = std::from_chars(len.data(), len.data() + len.size(), n.beats);
            if (ec != std::errc() || ptr != len.data() + len.size() || !(n.beats > 0 && n.beats <= 64))
                bad("expected a length in beats above 0 and at most 64");
            if (notes.size() >= kMaxNotesPerTrack)
                bad("too many notes; at most " + std::to_string(kMaxNotesPerTrack) + " in a track");
            notes.push_back(n);
        }
    }
}

std::unique_ptr<AudioClip> ReadScore(std::string name, const json& root) {
    CheckKeys(root, "", {"tempo", "beats", "loop", "gain", "peak", "tracks"});
    const double tempo = RequireNumber(root, "", "tempo", 20, 400);
    const double beats = RequireNumber(root, "", "beats", 0.25, 4096);
    const bool loop = Bool(root, "", "loop", true);
    const double gain = ReadLevel(root);
    const double secondsPerBeat = 60 / tempo;
    const double length = beats * secondsPerBeat;
    if (length > kMaxMusicSeconds)
        Throw("/beats", Fmt(beats) + " beats at " + Fmt(tempo) + " per minute last " + Fmt(length) +
                            " s; at most " + Fmt(kMaxMusicSeconds) + " s");
    const json& tracks = Require(root, "", "tracks");
    if (!tracks.is_array() || tracks.empty())
        Throw("/tracks", "expected a non-empty list of tracks, got " + Show(tracks));
    if (tracks.size() > kMaxTracks) Throw("/tracks", "at most " + std::to_string(kMaxTracks) + " tracks");

    struct Track {
        Part instrument;
        std::vector<Note> notes;
    };
    std::vector<Track> parsed;
    double work = 0, tail = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::string path = JsonPointer("/tracks", i);
        const json& t = tracks[i];
        ExpectObject(t, path);
        CheckKeys(t, path, {"instrument", "notes"});
        Track tr;
        tr.instrument = ReadInstrument(Require(t, path, "instrument"), JsonPointer(path, "instrument"));
        ReadNotes(Require(t, path, "notes"), JsonPointer(path, "notes"), tr.notes);
        double sum = 0;
        for (auto& n : tr.notes) {
            sum += n.beats;
            if (n.freq > 0) work += n.beats * secondsPerBeat + tr.instrument.env.release;
        }
        if (std::abs(sum - beats) > 1e-6)
            Throw(JsonPointer(path, "notes"),
                  "the notes add up to " + Fmt(sum) + " beats; expected " + Fmt(beats));
        tail = std::max(tail, tr.instrument.env.release);
        parsed.push_back(std::move(tr));
    }
    if (work > kMaxRenderSeconds)
        Throw("/tracks",
              "too much to render: " + Fmt(work) + " s of notes, at most " + Fmt(kMaxRenderSeconds));

    // A loop is exactly its beats long; tails wrap onto the start. A one-off keeps its last tail.
    std::vector<double> mix(Samples(length + (loop ? 0 : tail)), 0.0);
    uint32_t noteIndex = 0;
    for (size_t ti = 0; ti < parsed.size(); ++ti) {
        double at = 0;
        for (const Note& n : parsed[ti].notes) {
            if (n.freq > 0) {
                Part p = parsed[ti].instrument;
                p.start = at * secondsPerBeat;
                p.duration = n.beats * secondsPerBeat * p.legato;
                p.freq = n.freq;
                p.seed = Hash(name, noteIndex++);
                RenderPart(p, mix, loop);
            }
            at += n.beats;
        }
    }
    return Finish(std::move(name), mix, gain);
}

}  // namespace

std::string AudioLoadError::ToString() const {
    std::string out = file;
    if (!path.empty()) out += ": " + path;
    return out + ": " + message;
}

AudioClipResult SynthesizeAudioFile(std::string clipName, std::string_view file, std::string_view text) {
    AudioClipResult r;
    auto fail = [&](std::string path, std::string message) {
        r.error = AudioLoadError{std::string(file), std::move(path), std::move(message)};
        return std::move(r);
    };
    if (text.size() > kMaxFileBytes) return fail("", "file is larger than 1 MiB");
    // Recipes are read without recursion, so nesting needs no bound of its own.
    JsonTextError e;
    std::optional<json> root = ParseJsonText(text, e, {kMaxFileBytes, std::numeric_limits<int>::max()});
    if (!root) return e.syntax ? fail(e.position, e.reason) : fail(e.pointer, e.Message());
    return SynthesizeAudioJson(std::move(clipName), file, *root);
}

AudioClipResult SynthesizeAudioJson(std::string clipName, std::string_view file, const nlohmann::json& root) {
    AudioClipResult r;
    try {
        ExpectObject(root, "");
        r.clip = Get(root, "tracks") ? ReadScore(std::move(clipName), root)
                                     : ReadEffect(std::move(clipName), root);
    } catch (const Fail& f) {
        r.error = AudioLoadError{std::string(file), f.path, f.message};
    } catch (const std::exception& e) {
        r.error = AudioLoadError{std::string(file), "", std::string("cannot be read: ") + e.what()};
    }
    return r;
}

std::vector<AudioLoadError> ClipLibrary::LoadDirectory(const std::filesystem::path& dir) {
    std::vector<AudioLoadError> errors;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json" && it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) {
        errors.push_back({dir.string(), "", "cannot read the folder: " + ec.message()});
        return errors;
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::string file = path.string();
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in) {
            text.resize(kMaxFileBytes + 1);
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<size_t>(in.gcount()));
        }
        if (!in && !in.eof()) {
            errors.push_back({file, "", "cannot be opened"});
            continue;
        }
        if (auto err = LoadText(path.stem().string(), file, text)) errors.push_back(std::move(*err));
    }
    return errors;
}

std::optional<AudioLoadError> ClipLibrary::LoadText(std::string name, std::string_view file,
                                                    std::string_view text) {
    if (Find(name))
        return AudioLoadError{std::string(file), "", "a clip named \"" + name + "\" is already loaded"};
    AudioClipResult r = SynthesizeAudioFile(std::move(name), file, text);
    if (r.error) return r.error;
    clips_.push_back(std::move(r.clip));
    return std::nullopt;
}

bool ClipLibrary::Add(std::unique_ptr<AudioClip> clip) {
    if (!clip || Find(clip->name)) return false;
    clips_.push_back(std::move(clip));
    return true;
}

const AudioClip* ClipLibrary::Find(std::string_view name) const {
    for (auto& c : clips_)
        if (c->name == name) return c.get();
    return nullptr;
}

std::vector<std::string> ClipLibrary::Names() const {
    std::vector<std::string> names;
    for (auto& c : clips_)
        names.push_back(c->name);
    return names;
}

bool SaveWav(const AudioClip& clip, const std::filesystem::path& path, std::string* error) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&out](uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<uint32_t>(clip.samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kAudioSampleRate);
    u32(kAudioSampleRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float s : clip.samples)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    if (!out) {
        if (error) *error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace dm
