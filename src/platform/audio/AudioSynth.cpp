/*
 * Turns JSON recipes into audio clips, keeps the clips in a library and writes them out as WAV. A
 * recipe is first checked and turned into a plan of voices timed in seconds: one voice for each
 * part of an effect, or one for each sounding note of a score. The samples then come from the
 * cache when it has a fitting entry, and from rendering the plan otherwise. Readers report a bad
 * value by throwing it with its path, and ReadSynthPlan() turns that into an error result. The
 * limits on parts, notes and length are checked before rendering starts.
 */
#include "platform/audio/AudioSynth.h"
#include "platform/audio/ClipCache.h"
#include "platform/audio/SynthPlan.h"
#include "platform/content/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace dm {

namespace {

using nlohmann::json;

constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxParts = 64;
constexpr size_t kMaxTracks = 8;
// Together with kMaxTracks this allows a score at most 8 * 2048 = 16384 notes.
constexpr size_t kMaxNotesPerTrack = 2048;
// Seconds of sounding notes a score may ask for in all (tails included): bounds load time.
constexpr double kMaxRenderSeconds = 600;
constexpr double kSampleRate = kAudioSampleRate;

// An effect's part, or a score's instrument until each note fills in its own pitch and times.
using Part = SynthVoice;

// Internal: thrown by the readers, caught at the entry point.
struct Fail {
    std::string path;
    std::string message;
};

// The path points at the offending value and is empty for the root. Being noreturn, it lets
// ReadWave() end in this call without returning a value.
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
    // A list or object of up to eight plain values is printed as it is. [1,2] stays [1,2], while
    // [[1],2] becomes "a list of 2 items".
    if (v.is_structured()) {
        bool flat = v.size() <= 8;
        for (const auto& item : v)
            flat = flat && !item.is_structured();
        if (!flat && v.is_object()) return "an object";
        if (!flat) return "a list of " + std::to_string(v.size()) + (v.size() == 1 ? " item" : " items");
    }
    std::string s = v.dump();
    // A longer text is cut to 37 characters plus the dots, 40 in all.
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

// An unknown key is an error, so a misspelt setting is reported instead of quietly leaving its
// default in place.
void CheckKeys(const json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Throw(JsonPointer(path, it.key()), "unknown key; expected one of " + JoinNames(allowed));
    }
}

// Returns null when the key is missing. The pointer leads into obj and lasts no longer than it.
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
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (!(d >= lo && d <= hi)) Throw(path, Fmt(d) + " is out of range " + Fmt(lo) + " to " + Fmt(hi));
    return d;
}

// The default is not checked against lo and hi, and callers use this to mark a setting as absent:
// a "lowpass" that is written must be at least 1, so 0 can only mean that it was not given.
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

// Makes a voice's seed from the clip name and an index, so the same recipe gets the same seeds on
// each load. The salt changes the starting value, which sets voices of one clip apart. A result of
// 0 is replaced by 1.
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
        // The envelope's own values serve as defaults, so a recipe needs to name only the stages
        // it changes.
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
    // Only noise may go without a pitch. hasFreq notes that one was given, and the "freqEnd" check
    // below relies on it.
    if (f) {
        p.hasFreq = true;
        p.freq = NumberValue(*f, JsonPointer(path, "freq"), 1, kSampleRate);
    } else if (p.wave != Wave::Noise) {
        Throw(path, "missing key \"freq\"");
    }
    p.freqEnd = Number(j, path, "freqEnd", 1, kSampleRate, 0);
    if (p.freqEnd > 0 && !p.hasFreq) Throw(JsonPointer(path, "freqEnd"), "needs \"freq\" as its start");
    // A "slide" written as 0 counts as not given and may stand beside "freqEnd".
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
    // "freq" is not an allowed key for an instrument. The pitch counts as given because
    // ReadScore() fills it in for each note.
    p.hasFreq = true;
    return p;
}

// The clip's level: either a plain "gain", or "peak", which scales the mix so that its loudest sample is
// that.
double ReadLevel(const json& root) {
    const json* peak = Get(root, "peak");
    if (!peak) return Number(root, "", "gain", 0, 8, 1);
    if (Get(root, "gain")) Throw("/peak", "use either \"gain\" or \"peak\", not both");
    // The sign carries the choice: "gain": 0.9 returns 0.9 and "peak": 0.9 returns -0.9. Since a
    // peak is at least 0.01, it can never come out as 0 and be taken for a gain.
    return -NumberValue(*peak, "/peak", 0.01, 1);
}

SynthPlan ReadEffect(std::string_view name, const json& root) {
    CheckKeys(root, "", {"duration", "gain", "peak", "parts"});
    const double duration = RequireNumber(root, "", "duration", 0.001, kMaxEffectSeconds);
    SynthPlan plan;
    plan.level = ReadLevel(root);
    const json& parts = Require(root, "", "parts");
    if (!parts.is_array() || parts.empty())
        Throw("/parts", "expected a non-empty list of parts, got " + Show(parts));
    if (parts.size() > kMaxParts) Throw("/parts", "at most " + std::to_string(kMaxParts) + " parts");
    plan.samples = SampleCount(duration);
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string path = JsonPointer("/parts", i);
        Part p = ReadEffectPart(parts[i], path);
        double end = p.start + SoundingSeconds(p);
        // The margin absorbs rounding. A start of 0.1 plus 0.2 seconds of sound adds up to
        // 0.30000000000000004, which must still fit a clip of 0.3.
        if (end > duration + 1e-6)
            Throw(path, "ends at " + Fmt(end) +
                            " s (start + duration + release), after the clip's duration of " + Fmt(duration) +
                            " s");
        // The seed depends on the part's place in the list, so moving a part within a recipe
        // changes its seed.
        p.seed = Hash(name, static_cast<uint32_t>(i));
        plan.voices.push_back(p);
    }
    return plan;
}

struct Note {
    double freq = 0;  // 0: a rest
    double beats = 0;
};

// "C4", "F#3", "Bb2"; A4 is 440 Hz.
bool ParsePitch(std::string_view s, double& freq) {
    // Semitones above C, because an octave number changes at C and not at A.
    static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
    int semi = kSemis[s[0] - 'A'];
    size_t i = 1;
    // An accidental may leave the octave. Cb4 has a semi of -1 and ends up as 59, the same as B3.
    if (s[i] == '#')
        ++semi, ++i;
    else if (s[i] == 'b')
        --semi, ++i;
    int octave = 0;
    auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), octave);
    // What follows the letter and accidental must be the octave and nothing else. "C4x" is refused
    // for the leftover, "C#" for having no digits and "C-1" for being below 0.
    if (ec != std::errc() || ptr != s.data() + s.size() || octave < 0 || octave > 9) return false;
    // C4 gives 12 * 5 + 0 = 60, nine semitones under A4 at 69, which makes about 261.63 Hz.
    int midi = 12 * (octave + 1) + semi;
    freq = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

// The strings of the list are joined into one run of notes, so a track can be split wherever it
// reads best. Messages count notes from 1 within their own string.
void ReadNotes(const json& list, const std::string& path, std::vector<Note>& notes) {
    if (!list.is_array()) Throw(path, "expected a list of strings of notes, got " + Show(list));
    for (size_t li = 0; li < list.size(); ++li) {
        std::string lp = JsonPointer(path, li);
        if (!list[li].is_string()) Throw(lp, "expected a string of notes, got " + Show(list[li]));
        std::istringstream in(list[li].get<std::string>());
        std::string tok;
        for (int ti = 1; in >> tok; ++ti) {
            // Never returns, since Throw() leaves the whole read. The code after each check can
            // rely on the check having passed.
            auto bad = [&](std::string_view why) {
                Throw(lp, "note " + std::to_string(ti) + " \"" + tok + "\": " + std::string(why));
            };
            size_t colon = tok.find(':');
            if (colon == std::string::npos) bad("expected pitch:beats, as in C4:1 or R:0.5");
            // Both views point into tok, so they are good only until the next token is read into
            // it.
            std::string_view pitch(tok.data(), colon);
            std::string_view len(tok.data() + colon + 1, tok.size() - colon - 1);
            Note n;
            // "R" skips ParsePitch() and leaves freq at 0, the mark of a rest.
            if (pitch != "R" && !ParsePitch(pitch, n.freq))
                bad("unknown pitch; expected a letter A-G, # or b, and an octave 0-9, or R");
            auto [ptr, ec] = std::from_chars(len.data(), len.data() + len.size(), n.beats);
            // from_chars accepts "nan" and "inf" as numbers; the negated range test refuses them
            // along with zero and negative lengths.
            if (ec != std::errc() || ptr != len.data() + len.size() || !(n.beats > 0 && n.beats <= 64))
                bad("expected a length in beats above 0 and at most 64");
            if (notes.size() >= kMaxNotesPerTrack)
                bad("too many notes; at most " + std::to_string(kMaxNotesPerTrack) + " in a track");
            notes.push_back(n);
        }
    }
}

SynthPlan ReadScore(std::string_view name, const json& root) {
    CheckKeys(root, "", {"tempo", "beats", "loop", "gain", "peak", "tracks"});
    const double tempo = RequireNumber(root, "", "tempo", 20, 400);
    const double beats = RequireNumber(root, "", "beats", 0.25, 4096);
    SynthPlan plan;
    plan.wrap = Bool(root, "", "loop", true);
    plan.level = ReadLevel(root);
    // At a tempo of 120 a beat lasts 0.5 seconds, so a score of 16 beats is 8 seconds long.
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
    // work adds up the seconds of voices to be rendered, and tail finds the longest release of any
    // track.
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
            // Legato is left out, so this may count too much but never too little. At a tempo of
            // 120, a note of two beats with a release of 0.5 counts 1.5 seconds. Rests cost
            // nothing.
            if (n.freq > 0) work += n.beats * secondsPerBeat + tr.instrument.env.release;
        }
        // Each track has to fill the score exactly, with rests where it is silent. The margin is
        // for lengths without an exact binary form: ten notes of 0.1 add up to 0.9999999999999999.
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
    plan.samples = SampleCount(length + (plan.wrap ? 0 : tail));
    // Runs on across the tracks, so no two notes of a score share a salt. Rests do not use up a
    // number.
    uint32_t noteIndex = 0;
    for (size_t ti = 0; ti < parsed.size(); ++ti) {
        double at = 0;
        for (const Note& n : parsed[ti].notes) {
            if (n.freq > 0) {
                Part p = parsed[ti].instrument;
                p.start = at * secondsPerBeat;
                // Legato shortens the sound and not the step. At a tempo of 120, a one-beat note
                // with a legato of 0.5 is held for 0.25 seconds, and the next note still starts
                // 0.5 seconds after it.
                p.duration = n.beats * secondsPerBeat * p.legato;
                p.freq = n.freq;
                p.seed = Hash(name, noteIndex++);
                plan.voices.push_back(p);
            }
            // Advances for rests too, which is how a rest delays the notes after it.
            at += n.beats;
        }
    }
    return plan;
}

}  // namespace

std::string AudioLoadError::ToString() const {
    std::string out = file;
    if (!path.empty()) out += ": " + path;
    return out + ": " + message;
}

AudioClipResult SynthesizeAudioFile(std::string clipName, std::string_view file, std::string_view text) {
    AudioClipResult r;
    // Moves r out, so it is meant to be called once, as the return value.
    auto fail = [&](std::string path, std::string message) {
        r.error = AudioLoadError{std::string(file), std::move(path), std::move(message)};
        return std::move(r);
    };
    if (text.size() > kMaxFileBytes) return fail("", "file is larger than 1 MiB");
    // Recipes are read without recursion, so nesting needs no bound of its own.
    JsonTextError e;
    std::optional<json> root = ParseJsonText(text, e, {kMaxFileBytes, std::numeric_limits<int>::max()});
    // A syntax error is located by its position in the text, any other error by a pointer to the
    // value.
    if (!root) return e.syntax ? fail(e.position, e.reason) : fail(e.pointer, e.Message());
    return SynthesizeAudioJson(std::move(clipName), file, *root);
}

SynthPlanResult ReadSynthPlan(std::string_view clipName, std::string_view file, const nlohmann::json& root) {
    SynthPlanResult r;
    try {
        ExpectObject(root, "");
        // The "tracks" key alone decides the kind. A recipe with both "tracks" and "parts" is read
        // as a score and fails there, because "parts" is not one of a score's keys. The plan is
        // assigned only when the read succeeds.
        r.plan = Get(root, "tracks") ? ReadScore(clipName, root) : ReadEffect(clipName, root);
    } catch (const Fail& f) {
        r.error = AudioLoadError{std::string(file), f.path, f.message};
    } catch (const std::exception& e) {
        // Covers what the libraries throw, such as a failed allocation, so that it also reaches
        // the caller as an error result.
        r.error = AudioLoadError{std::string(file), "", std::string("cannot be read: ") + e.what()};
    }
    return r;
}

AudioClipResult SynthesizeAudioJson(std::string clipName, std::string_view file, const nlohmann::json& root) {
    AudioClipResult r;
    // The plan is read even when the cache has the clip. A bad recipe is thus reported either way,
    // and the plan tells how long the cached samples must be.
    SynthPlanResult read = ReadSynthPlan(clipName, file, root);
    if (read.error) {
        r.error = std::move(read.error);
        return r;
    }
    r.clip = std::make_unique<AudioClip>();
    const ClipCache* cache = CurrentClipCache();
    const uint64_t key = cache ? ClipKey(clipName, root) : 0;
    auto cached = cache ? cache->Load(clipName, key) : std::nullopt;
    // Samples of another length cannot belong to this plan. They are dropped, and the clip is
    // rendered and stored again under the same key.
    if (cached && cached->size() == read.plan.samples) {
        r.clip->samples = std::move(*cached);
    } else {
        r.clip->samples = RenderPlan(read.plan);
        if (cache) cache->Store(clipName, key, r.clip->samples);
    }
    r.clip->name = std::move(clipName);
    return r;
}

std::vector<AudioLoadError> ClipLibrary::LoadDirectory(const std::filesystem::path& dir) {
    std::vector<AudioLoadError> errors;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // Looks at the folder itself and not at folders inside it. increment(ec) reports a failure
    // through ec, which ends the loop.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json" && it->is_regular_file()) files.push_back(it->path());
    }
    // A listing that breaks off halfway loads nothing, not even the files already found.
    if (ec) {
        errors.push_back({dir.string(), "", "cannot read the folder: " + ec.message()});
        return errors;
    }
    // The order of a listing depends on the file system. Sorting gives errors and Names() the same
    // order on each run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::string file = path.string();
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in) {
            // Leaves room for one byte past the limit. SynthesizeAudioFile() can then refuse a
            // larger file without its whole content being read, while a file of exactly 1 MiB
            // passes.
            text.resize(kMaxFileBytes + 1);
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<size_t>(in.gcount()));
        }
        // A file shorter than the buffer sets eof together with the failure, and that is the
        // normal case. A failure without eof means that it could not be opened or read.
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
    // Checked before synthesis, so a duplicate costs no rendering and the clip loaded first keeps
    // the name.
    if (Find(name))
        return AudioLoadError{std::string(file), "", "a clip named \"" + name + "\" is already loaded"};
    AudioClipResult r = SynthesizeAudioFile(std::move(name), file, text);
    if (r.error) return r.error;
    // The list holds pointers, so growing it does not move the clips, and an address handed out by
    // Find() stays good. Channels depend on this.
    clips_.push_back(std::move(r.clip));
    return std::nullopt;
}

// Returns false for null or a name already taken. The clip was passed by value, so a refused one
// is destroyed.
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
    // Puts the low byte first, as WAV requires, whatever the byte order of the machine.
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
    // Counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the data
    // header, then the samples. One second of sound has 88200 bytes of samples and gives 88236.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kAudioSampleRate);
    // Bytes per second, followed by bytes per sample and bits per sample. These follow from mono
    // 16-bit output and have to change together with the loop that writes the samples.
    u32(kAudioSampleRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // Clamping before the conversion keeps loud samples from wrapping round to the other sign. 1.5
    // is written as 32767, 0.5 as 16384 and -1 as -32767.
    for (float s : clip.samples)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    if (!out) {
        if (error) *error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace dm
