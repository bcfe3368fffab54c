/*
 * Feeds JSON recipes to the audio synthesiser and measures the samples it returns, so sound is
 * checked by numbers instead of by ear. Make and Error run the same synthesis call and expect
 * opposite outcomes: a clip, or the text of an error. Pitch is judged by counting sign changes,
 * loudness by RMS and peak, and At turns seconds into the sample index where a measurement starts
 * or ends. The first and last tests go through ClipLibrary instead, over the game's own audio
 * folder and over a temporary one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/audio/AudioSynth.h"

using namespace dm;
using ::testing::HasSubstr;

namespace {

const std::filesystem::path kContentAudio = std::filesystem::path(DUNMARROW_SOURCE_CONTENT) / "audio";
// Held as a double so that times and tolerances are worked out in floating point.
constexpr double kRate = kAudioSampleRate;

// The message after the expectation is evaluated only when it fails, which is when there is an
// error to print.
std::unique_ptr<AudioClip> Make(const std::string& text) {
    AudioClipResult r = SynthesizeAudioFile("t", "t.json", text);
    EXPECT_FALSE(r.error) << r.error->ToString();
    return std::move(r.clip);
}

// Returns a marker when there is no error, so a recipe that was wrongly accepted shows up in the
// comparison with the expected message.
std::string Error(const std::string& text) {
    AudioClipResult r = SynthesizeAudioFile("t", "t.json", text);
    EXPECT_FALSE(r.clip);
    return r.error ? r.error->ToString() : "(loaded)";
}

// Covers the half-open range from "from" to "to". The default end is cut back to the size, and an
// empty range gives 0 instead of dividing by zero. A steady level of 0.5, of either sign, gives
// 0.5.
double Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * static_cast<double>(s[i]);
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Takes the largest magnitude, so a negative swing counts as much as a positive one. An empty clip
// gives 0.
float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::abs(v));
    return p;
}

// Counts neighbours of different sign, with zero taken as positive: -1, 0, 1, -1 has two
// crossings, and silence has none. A plain tone crosses twice per cycle, so f Hz gives about 2 * f
// a second. Only pairs wholly inside the range are compared.
int ZeroCrossings(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

// Rounds down to a whole sample, so checks on a clip's exact size use it on both sides of the same
// rule.
size_t At(double seconds) {
    return static_cast<size_t>(seconds * kRate);
}

// The duration here is that of the whole clip; the part carries its own. Passing a clip length
// that is too long or too short for the part is how the error cases reach those checks.
std::string OnePart(const std::string& part, double duration = 1) {
    std::ostringstream o;
    o << R"({ "duration": )" << duration << R"(, "parts": [ )" << part << " ] }";
    return o.str();
}

}  // namespace

TEST(AudioSynth, EveryShippedClipLoadsIsAudibleUnclippedAndAsLongAsItsFileSays) {
    ClipLibrary lib;
    // Loading goes on past a bad file and returns the errors, so each broken recipe is reported as
    // its own failure.
    for (const auto& e : lib.LoadDirectory(kContentAudio))
        ADD_FAILURE() << e.ToString();

    // Every clip the game's sound hub plays.
    const char* required[] = {"gun_pistol",
                              "gun_mp5",
                              "gun_m3",
                              "gun_ak",
                              "gun_awp",
                              "gun_fire",
                              "gun_rocket",
                              "melee_swing",
                              "hero_hurt_0",
                              "hero_hurt_1",
                              "hero_die_0",
                              "hero_die_1",
                              "zombie_attack_0",
                              "zombie_attack_1",
                              "zombie_attack_2",
                              "zombie_rise",
                              "zombie_die",
                              "explosion",
                              "coin",
                              "empty_click",
                              "ui_click",
                              "music_home",
                              "music_gameplay"};
    for (const char* name : required)
        EXPECT_TRUE(lib.Find(name)) << name;

    // Walks the folder rather than the list above, so a clip that is not on the list is measured
    // too.
    for (const auto& entry : std::filesystem::directory_iterator(kContentAudio)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // Clips are named after their file without the extension.
        const AudioClip* clip = lib.Find(name);
        ASSERT_TRUE(clip);
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The last two arguments make the parser throw on bad input and skip comments.
        auto j = nlohmann::json::parse(text.str(), nullptr, true, true);
        // A score is measured in beats: 4 beats at 120 a minute last 4 * 60 / 120 = 2 seconds.
        // This fits scores that loop; one that plays once is longer by the tail of its last notes.
        const double expected = j.contains("tracks")
                                    ? j["beats"].get<double>() * 60 / j["tempo"].get<double>()
                                    : j["duration"].get<double>();
        // Allows one sample of difference for rounding the length to whole samples.
        EXPECT_NEAR(clip->length(), expected, 1.0 / kRate);
        // A floor well above zero, which catches recipes that load but come out silent or nearly
        // so.
        EXPECT_GT(Rms(clip->samples), 0.05);
        // Below full scale, so no recipe leans on the synthesiser's clamp.
        EXPECT_LT(Peak(clip->samples), 0.99f);
    }
}

TEST(AudioSynth, OscillatorsSoundAtTheirPitch) {
    struct Case {
        const char* wave;
        int crossings;  // in one second at 441 Hz
    };
    // Each of these waves changes sign twice per cycle, so 441 Hz gives 882 crossings whatever the
    // shape.
    const Case cases[] = {{"sine", 882}, {"square", 882}, {"saw", 882}, {"triangle", 882}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wave);
        auto clip =
            Make(OnePart(std::string(R"({ "wave": ")") + c.wave +
                         R"(", "freq": 441, "duration": 0.99, "envelope": { "attack": 0, "release": 0 } })"));
        // The part sounds for 0.99 of the clip's one second, so about 873 crossings are expected.
        // The margin of 3 takes up the ends of the range.
        EXPECT_NEAR(ZeroCrossings(clip->samples, 0, At(0.99)), c.crossings * 0.99, 3);
        EXPECT_NEAR(Peak(clip->samples), 1.0f, 0.01f);
    }
    auto white = Make(OnePart(R"({ "wave": "noise", "duration": 0.99, "envelope": { "release": 0 } })"));
    // White noise takes a new value so often that its sign changes far more than the tone's 882
    // times.
    EXPECT_GT(ZeroCrossings(white->samples), 10000);
    // Noise with a frequency holds each value for 1/freq seconds: a coarse, lower hiss.
    auto held =
        Make(OnePart(R"({ "wave": "noise", "freq": 1000, "duration": 0.99, "envelope": { "release": 0 } })"));
    // At 1000 values a second the sign can change at most about 990 times in 0.99 seconds. Random
    // signs differ about half the time, so some 495 is typical and both bounds leave room.
    EXPECT_LT(ZeroCrossings(held->samples), 1000);
    EXPECT_GT(ZeroCrossings(held->samples), 300);
}

TEST(AudioSynth, PitchSlidesFromStartToEnd) {
    // 200 Hz to 800 Hz, exponential: the second half averages twice the first half's pitch.
    for (const char* slide : {R"("freqEnd": 800)", R"("slide": 24)"}) {
        // Both spellings must give the same sweep: 24 semitones are two octaves, and 200 * 2 * 2 =
        // 800.
        SCOPED_TRACE(slide);
        auto clip = Make(OnePart(std::string(R"({ "wave": "sine", "freq": 200, )") + slide +
                                 R"(, "duration": 1, "envelope": { "attack": 0, "release": 0 } })"));
        double first = ZeroCrossings(clip->samples, 0, At(0.5));
        double second = ZeroCrossings(clip->samples, At(0.5), At(1.0));
        // The first half runs from 200 to 400 Hz and the second from 400 to 800, so the second
        // holds twice as many cycles.
        EXPECT_NEAR(second / first, 2.0, 0.1);
        // The mean of a sweep from 200 to 400 Hz is 200 / ln 2, about 288 Hz, hence the factor
        // 1.44. Half a second at two crossings per cycle gives 288 crossings.
        EXPECT_NEAR(first, 2 * 200 * 0.5 * 1.44, 10);  // mean of an exponential sweep over one octave
    }
}

TEST(AudioSynth, EnvelopeShapesTheLevel) {
    // A square wave's magnitude is exactly its envelope.
    auto clip = Make(OnePart(R"({ "wave": "square", "freq": 100, "duration": 0.5,
        "envelope": { "attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2 } })"));
    // Halfway up the attack is 0.5, its top is 1 and halfway down the decay is 0.75. The level
    // then holds at 0.5 until the part ends at 0.5 seconds. Halfway through the release it is
    // 0.25, and at 0.75 the release, over at 0.7, has left silence.
    const std::pair<double, float> points[] = {{0.05, 0.5f}, {0.1, 1.0f},  {0.15, 0.75f},
                                               {0.3, 0.5f},  {0.6, 0.25f}, {0.75, 0.0f}};
    for (auto [t, level] : points)
        EXPECT_NEAR(std::abs(clip->samples[At(t)]), level, 0.01f) << t;
    // Duration 0 still completes its attack: a strike.
    auto strike = Make(OnePart(R"({ "wave": "square", "freq": 100, "duration": 0,
        "envelope": { "attack": 0.01, "release": 0.1 } })"));
    // Read where the attack ends. An envelope that went into its release as soon as the duration
    // was over would be far below 1 here.
    EXPECT_NEAR(std::abs(strike->samples[At(0.01)]), 1.0f, 0.01f);
}

TEST(AudioSynth, FiltersCutTheirSide) {
    struct Case {
        const char* tone;
        const char* filter;
        double low, high;  // bounds of the filtered RMS over the plain RMS
    };
    // The first two rows put the tone far on the side the filter removes, the last two far on the
    // side it keeps. The upper bound of 1.01 leaves a little room for a filter that passes the
    // tone unchanged.
    const Case cases[] = {
        {R"("wave": "square", "freq": 4000)", R"("lowpass": 200)", 0.0, 0.1},
        {R"("wave": "sine", "freq": 100)", R"("highpass": 5000)", 0.0, 0.05},
        {R"("wave": "sine", "freq": 100)", R"("lowpass": 8000)", 0.95, 1.01},
        {R"("wave": "sine", "freq": 8000)", R"("highpass": 100)", 0.95, 1.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // The brace is left open so that the filter can be appended; the two clips differ in
        // nothing else.
        const std::string tone =
            std::string("{ ") + c.tone + R"(, "duration": 0.5, "envelope": { "release": 0 })";
        auto plain = Make(OnePart(tone + " }"));
        auto filtered = Make(OnePart(tone + ", " + c.filter + " }"));
        // Past the filter's settling at the start.
        double ratio = Rms(filtered->samples, At(0.1), At(0.5)) / Rms(plain->samples, At(0.1), At(0.5));
        // Inclusive, because the lower bound of 0 has to accept a tone that was removed entirely.
        EXPECT_GE(ratio, c.low);
        EXPECT_LT(ratio, c.high);
    }
}

TEST(AudioSynth, PartsLayerAtTheirStartAndTheClipCanBeNormalised) {
    const std::string part =
        R"({ "wave": "sine", "freq": 300, "start": 0.25, "duration": 0.2, "gain": 0.3 })";
    auto one = Make(OnePart(part));
    auto two = Make(R"({ "duration": 1, "parts": [ )" + part + ", " + part + " ] }");
    // Exactly zero, not merely quiet: nothing may be written before the part starts.
    EXPECT_EQ(Peak(std::vector<float>(one->samples.begin(), one->samples.begin() + At(0.25))), 0.0f);
    EXPECT_GT(Rms(one->samples, At(0.25), At(0.45)), 0.1);
    // The same part twice has to add up to double the samples. Two gains of 0.3 reach at most 0.6,
    // so the clamp at full scale does not disturb the comparison. The stride of 997 checks a
    // spread of samples instead of each one.
    for (size_t i = 0; i < one->samples.size(); i += 997)
        EXPECT_NEAR(two->samples[i], 2 * one->samples[i], 1e-6f);

    auto normalised = Make(R"({ "duration": 1, "peak": 0.5, "parts": [ )" + part + " ] }");
    // The part alone peaks at about 0.3, so reaching 0.5 means that the whole clip was scaled up.
    EXPECT_NEAR(Peak(normalised->samples), 0.5f, 1e-6f);
}

TEST(AudioSynth, ScoresPlayTheirNotesInTime) {
    // 120 beats a minute: a beat is half a second.
    auto clip = Make(R"({ "tempo": 120, "beats": 4, "loop": false, "tracks": [
        { "instrument": { "wave": "sine", "envelope": { "attack": 0, "release": 0 } },
          "notes": [ "A4:1 R:1", "A5:2" ] } ] })");
    // Four beats at half a second each. With no release there is no tail to make this unlooped
    // clip longer.
    ASSERT_EQ(clip->samples.size(), At(2.0));
    // A4 is 440 Hz and lasts half a second, which makes 440 crossings.
    EXPECT_NEAR(ZeroCrossings(clip->samples, 0, At(0.5)), 440, 3);
    EXPECT_EQ(Rms(clip->samples, At(0.51), At(1.0)), 0.0);  // the rest
    // A5 is an octave up at 880 Hz and lasts two beats, one second. It starts at 1.0, so the
    // second string of notes goes on where the first one ended.
    EXPECT_NEAR(ZeroCrossings(clip->samples, At(1.0), At(2.0)), 1760, 3);
}

TEST(AudioSynth, LoopingScoresWrapTheirTailsOntoTheStart) {
    // Three beats of rest put the only note at 1.5 seconds, in the last beat, with a release of a
    // second that runs past the score's end at 2.0.
    const std::string body = R"("tempo": 120, "beats": 4, "tracks": [
        { "instrument": { "wave": "sine", "legato": 0.1, "envelope": { "attack": 0, "release": 1 } },
          "notes": [ "R:3 A4:1" ] } ] })";
    auto looped = Make(R"({ "loop": true, )" + body);
    auto once = Make(R"({ "loop": false, )" + body);
    // A looping clip keeps the exact length of its score, so that repeats stay in time; the tail
    // must not lengthen it.
    EXPECT_EQ(looped->samples.size(), At(2.0));
    EXPECT_GT(Rms(looped->samples, 0, At(0.4)), 0.01);  // the last note rings on over the loop point
    EXPECT_EQ(once->samples.size(), At(3.0));           // a one-off keeps its last tail
    // Without looping the rest is silent. The sound at the start of the looped clip can therefore
    // only be the wrapped tail.
    EXPECT_EQ(Rms(once->samples, 0, At(1.5)), 0.0);
}

// Each message has to lead to the fault: the file, then the path of the value inside it, or a line
// and column where the text does not parse.
TEST(AudioSynth, BadFilesAreReportedWithFileAndPath) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Leaves out the braces so that a case can add a further key, even a repeated one.
    const std::string sine = R"("wave": "sine", "freq": 440, "duration": 0.1)";
    const Case cases[] = {
        {OnePart(R"({ "wave": "sinus", "freq": 440, "duration": 0.1 })"),
         R"(t.json: /parts/0/wave: expected one of sine, square, saw, triangle, noise, got "sinus")"},
        {"{ \"duration\": 0.1,\n  \"parts\": [ } ", "t.json: line 2, column 14: syntax error"},
        {OnePart("{" + sine + R"(, "gain": 1e400 })"),
         "t.json: /parts/0/gain: number 1e400 is out of range at line 1, column"},
        {OnePart("{" + sine + R"(, "freq": 220 })"), R"(t.json: /parts/0/freq: duplicate key "freq")"},
        {R"({ "parts": [] })", R"(t.json: missing key "duration")"},
        {OnePart("{" + sine + "}", 60), "t.json: /duration: 60 is out of range 0.001 to 10"},
        {OnePart("{" + sine + "}", 0.05), "t.json: /parts/0: ends at 0.11 s"},
        {OnePart("{" + sine + R"(, "fraq": 3 })"),
         "t.json: /parts/0/fraq: unknown key; expected one of wave, start"},
        {OnePart("{" + sine + R"(, "gain": "loud" })"),
         R"(t.json: /parts/0/gain: expected a number, got "loud")"},
        {OnePart("{" + sine + R"(, "vibrato": { "rate": 3 } })"),
         R"(t.json: /parts/0/vibrato: missing key "depth")"},
        {OnePart(R"({ "wave": "saw", "duration": 0.1 })"), R"(t.json: /parts/0: missing key "freq")"},
        {"[1, 2]", "t.json: expected an object, got [1,2]"},
        {R"({ "duration": 8e999 })", "t.json: /duration: number 8e999 is out of range at line 1, column 15"},
        {std::string(100000, '[') + std::string(100000, ']'),
         "t.json: expected an object, got a list of 1 item"},
        {R"({ "duration": 1, "parts": [] })", "t.json: /parts: expected a non-empty list of parts, got []"},
        {R"({ "duration": 1, "gain": 1, "peak": 0.5, "parts": [ {)" + sine + "} ] }",
         R"(t.json: /peak: use either "gain" or "peak", not both)"},
        {R"({ "tempo": 120, "beats": 4, "tracks": [ { "instrument": { "wave": "sine" }, "notes": [ "C4:1 H4:3" ] } ] })",
         R"(t.json: /tracks/0/notes/0: note 2 "H4:3": unknown pitch)"},
        {R"({ "tempo": 120, "beats": 4, "tracks": [ { "instrument": { "wave": "sine" }, "notes": [ "C4:1 D4:2" ] } ] })",
         "t.json: /tracks/0/notes: the notes add up to 3 beats; expected 4"},
        {R"({ "tempo": 120, "beats": 4, "tracks": [ { "instrument": { "wave": "sine" }, "notes": [ "C4:0 D4:4" ] } ] })",
         R"(t.json: /tracks/0/notes/0: note 1 "C4:0": expected a length in beats above 0 and at most 64)"},
        {R"({ "tempo": 120, "beats": 4, "tracks": [ { "instrument": { "wave": "sine", "freq": 3 }, "notes": [] } ] })",
         "t.json: /tracks/0/instrument/freq: unknown key"},
        {R"({ "tempo": 20, "beats": 4096, "tracks": [] })",
         "t.json: /beats: 4096 beats at 20 per minute last 12288 s; at most 180 s"},
        {std::string(2 << 20, ' '), "t.json: file is larger than 1 MiB"},
    };
    // Prints only the start of the recipe on failure, because two of the texts are 200000
    // characters or longer.
    for (const auto& c : cases)
        EXPECT_THAT(Error(c.text), HasSubstr(c.error)) << c.text.substr(0, 200);

    // Builds 65 valid parts, one above the limit, so the number of parts is the only thing wrong.
    std::string manyParts = R"({ "duration": 1, "parts": [ )";
    for (int i = 0; i < 65; ++i)
        manyParts += (i ? ", {" : "{") + sine + "}";
    EXPECT_EQ(Error(manyParts + " ] }"), "t.json: /parts: at most 64 parts");
}

TEST(AudioSynth, LibraryLoadsAFolderAndNamesTheFilesThatFail) {
    auto dir = std::filesystem::temp_directory_path() /
               ("dm_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Clears what an interrupted run may have left behind, since extra files would change the
    // error counts below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the folder is loaded.
    std::ofstream(dir / "good.json") << OnePart(R"({ "wave": "sine", "freq": 440, "duration": 0.1 })");
    std::ofstream(dir / "bad.json") << OnePart(R"({ "wave": "sinus", "freq": 440, "duration": 0.1 })");
    std::ofstream(dir / "readme.txt") << "not a clip";

    ClipLibrary lib;
    auto errors = lib.LoadDirectory(dir);
    // Only the broken recipe is an error. The text file is passed over without one, and the good
    // recipe loads in spite of its neighbour.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, (dir / "bad.json").string());
    EXPECT_EQ(errors[0].path, "/parts/0/wave");
    ASSERT_TRUE(lib.Find("good"));
    EXPECT_FALSE(lib.Find("bad"));
    EXPECT_FALSE(lib.Find("readme"));
    EXPECT_EQ(lib.Names(), std::vector<std::string>{"good"});

    // Loaded clips are never replaced: channels may be playing them.
    const AudioClip* good = lib.Find("good");
    auto again = lib.LoadDirectory(dir);
    // The broken file fails again and the good one is refused because its name is taken. Index 1
    // for the good one relies on files being handled by name, "bad" before "good".
    ASSERT_EQ(again.size(), 2u);
    EXPECT_THAT(again[1].ToString(), HasSubstr("a clip named \"good\" is already loaded"));
    // The same address as before, so a pointer obtained earlier stays usable after a second load.
    EXPECT_EQ(lib.Find("good"), good);

    // A missing folder is reported through the same list of errors as a bad file.
    auto missing = lib.LoadDirectory(dir / "nowhere");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_THAT(missing[0].ToString(), HasSubstr("cannot read the folder"));

    // A clip saved as WAV is a 44-byte header and 16-bit samples.
    ASSERT_TRUE(SaveWav(*good, dir / "good.wav"));
    // Two bytes for each sample, so the file holds a single channel.
    EXPECT_EQ(std::filesystem::file_size(dir / "good.wav"), 44 + 2 * good->samples.size());
    std::filesystem::remove_all(dir);
}
