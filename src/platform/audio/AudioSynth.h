#pragma once
// Sound clips, made at load by a small synthesiser from recipes in content/audio/.
//
// A recipe (one sound effect) is a JSON object:
//   { "duration": 0.3, "gain": 0.8,
//     "parts": [ { "wave": "noise", "start": 0, "duration": 0.05, "gain": 1,
//                  "freq": 440, "freqEnd": 110 | "slide": -12, "duty": 0.5,
//                  "vibrato": { "rate": 6, "depth": 0.3 },
//                  "envelope": { "attack": 0.001, "decay": 0.1, "sustain": 0, "release": 0.05, "curve": 2 },
//                  "lowpass": 2000, "lowpassEnd": 300, "highpass": 80, "drive": 2 } ] }
// Instead of "gain", a clip may give "peak": the mix is scaled so that its loudest sample is that.
// A part sounds from `start` for `duration` (the held part of the envelope; at least the attack) plus its
// release, and must end within the clip's duration. Pitch slides run over the whole sounding length; `slide`
// is in semitones. For noise, `freq` is the sample-and-hold rate (absent: white noise).
//
// A score (one music track) is a JSON object with "tempo" (beats per minute), "beats" (the length),
// "loop" and "tracks": each track has an "instrument" (a part without start, duration or pitch) and
// "notes", a list of strings of tokens "pitch:beats" ("C4:1", "F#3:0.5", "R:2" is a rest). Every
// track must add up to exactly "beats". A looping score wraps its release tails onto its start so that
// the loop is seamless.
//
// Files may contain comments. Errors name the file and the JSON path; sizes are capped.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/SynthPlan.h"

namespace dm {

inline constexpr int kAudioSampleRate = 44100;
inline constexpr double kMaxEffectSeconds = 10;
inline constexpr double kMaxMusicSeconds = 180;

struct AudioClip {
    std::string name;
    std::vector<float> samples;  // mono, at kAudioSampleRate

    float length() const { return static_cast<float>(samples.size()) / static_cast<float>(kAudioSampleRate); }
};

struct AudioLoadError {
    std::string file;
    std::string path;  // JSON pointer inside the file, or a line and column for syntax errors
    std::string message;

    // "content/audio/coin.json: /parts/0/wave: expected one of ..."
    std::string ToString() const;
};

struct AudioClipResult {
    std::unique_ptr<AudioClip> clip;      // set on success
    std::optional<AudioLoadError> error;  // set on failure
};

// What a file asks the synthesiser to render (platform/audio/SynthPlan.h), read without rendering it.
struct SynthPlanResult {
    SynthPlan plan;
    std::optional<AudioLoadError> error;  // set on failure
};
SynthPlanResult ReadSynthPlan(std::string_view clipName, std::string_view file, const nlohmann::json& root);

// The entry point for one file: parses a recipe or a score and renders it. Never throws.
AudioClipResult SynthesizeAudioFile(std::string clipName, std::string_view file, std::string_view text);
// The same for a file already parsed (the content loader's way in). Both go through the clip cache when
// one is set (ClipCache.h).
AudioClipResult SynthesizeAudioJson(std::string clipName, std::string_view file, const nlohmann::json& root);

// The clips of a world, by name. Clips are never removed or replaced, so a clip pointer stays valid for
// the library's whole life (channels may be playing it).
class ClipLibrary {
public:
    // Loads every *.json file in dir (not recursive), in name order; a clip is named after its file
    // ("coin.json" -> "coin"). Returns the errors; files without errors are loaded.
    std::vector<AudioLoadError> LoadDirectory(const std::filesystem::path& dir);
    // One file's text; `file` is used in messages.
    std::optional<AudioLoadError> LoadText(std::string name, std::string_view file, std::string_view text);
    // Takes a clip made elsewhere (tests, tools). Fails when the name is taken.
    bool Add(std::unique_ptr<AudioClip> clip);

    const AudioClip* Find(std::string_view name) const;
    std::vector<std::string> Names() const;
    size_t size() const { return clips_.size(); }

private:
    std::vector<std::unique_ptr<AudioClip>> clips_;
};

// Writes a clip as 16-bit mono PCM; for listening to what the recipes make. False with a message on failure.
bool SaveWav(const AudioClip& clip, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace dm
