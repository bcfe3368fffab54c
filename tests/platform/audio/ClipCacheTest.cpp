/*
 * Checks that rendered sounds are stored on disk and read back only when name, key and contents
 * all match. Some tests use a ClipCache directly, others go through SynthesizeAudioFile with a
 * cache installed by SetClipCache. That installed cache is shared by the whole process, so the
 * fixture removes it after each test. Each fixture test works in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioSynth.h"
#include "platform/audio/ClipCache.h"

using namespace dm;
namespace fs = std::filesystem;

namespace {

class ClipCacheTest : public ::testing::Test {
protected:
    // The test name and process id keep tests that run at the same time out of each other's
    // folders. The folder is only cleared here, not created, so the cache has to make it when
    // storing.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 (std::string("dm_clip_cache_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override {
        // The shared cache is dropped before its folder goes, so later tests do not render through
        // a path that no longer exists.
        SetClipCache(std::nullopt);
        fs::remove_all(folder);
    }

    // The order of a directory listing is unspecified, so a comparison with more than one expected
    // name would need sorting first.
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path folder;
};

const std::vector<float> kSamples = {0.0f, 0.25f, -0.5f, 1.0f, -1.0f, 0.125f, 0.75f, -0.0625f, 0.3f};

const char* kRecipe = R"({ "duration": 0.2, "parts": [ { "wave": "noise", "duration": 0.1 } ] })";

// An error fails the test without ending it and yields an empty vector. The message operand is
// evaluated only on failure, when the error is there to be read.
std::vector<float> Synthesize(const std::string& name, const std::string& text) {
    AudioClipResult r = SynthesizeAudioFile(name, "t.json", text);
    EXPECT_FALSE(r.error) << r.error->ToString();
    return r.clip ? r.clip->samples : std::vector<float>{};
}

// Rewrites a file through a callback on its bytes. The reader is closed by its scope before
// writing starts, and truncation lets an edit that shortens the bytes shorten the file as well.
void Edit(const fs::path& file, const std::function<void(std::string&)>& edit) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    edit(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST_F(ClipCacheTest, KeepsSamplesForTheirKeyOnly) {
    ClipCache cache(folder);
    EXPECT_FALSE(cache.Load("shot", 7));
    ASSERT_TRUE(cache.Store("shot", 7, kSamples));
    EXPECT_EQ(cache.Load("shot", 7), kSamples);
    EXPECT_FALSE(cache.Load("shot", 8));  // rendered from something else
    EXPECT_FALSE(cache.Load("boom", 7));

    // A new render replaces the entry; no scratch file stays behind.
    ASSERT_TRUE(cache.Store("shot", 8, std::vector<float>{1, 2}));
    // There is one entry per name, so storing key 8 has overwritten key 7.
    EXPECT_FALSE(cache.Load("shot", 7));
    EXPECT_EQ(cache.Load("shot", 8), (std::vector<float>{1, 2}));
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"shot.clip"});

    // Names from odd file names stay inside the folder.
    ASSERT_TRUE(cache.Store("../up/and away", 1, kSamples));
    EXPECT_EQ(cache.EntryPath("../up/and away").parent_path(), folder);
    EXPECT_EQ(cache.Load("../up/and away", 1), kSamples);
}

TEST_F(ClipCacheTest, ADamagedEntryIsNeverTrusted) {
    struct Case {
        const char* damage;
        std::function<void(std::string&)> edit;
    };
    // The edits rely on the entry's layout: magic at byte 0, an eight-byte count from byte 16, a
    // checksum from byte 24 and the samples last. Cutting or adding four bytes is one whole float,
    // so only a check of the count against the file size or the checksum can notice it. The huge
    // count sets the field's last byte and must be refused rather than allocated.
    const Case cases[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() - 4); }},
        {"cut inside the header", [](std::string& b) { b.resize(20); }},
        {"emptied", [](std::string& b) { b.clear(); }},
        {"grown", [](std::string& b) { b += "abcd"; }},
        {"a sample changed", [](std::string& b) { b[b.size() - 5] ^= 0x10; }},
        {"the magic changed", [](std::string& b) { b[0] = 'X'; }},
        {"the count changed", [](std::string& b) { b[16] ^= 1; }},
        {"the count made huge", [](std::string& b) { b[23] = 0x7f; }},
        {"the checksum changed", [](std::string& b) { b[24] ^= 1; }},
    };
    ClipCache cache(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Each case starts from a whole entry, which also shows that Store replaces a damaged one.
        ASSERT_TRUE(cache.Store("shot", 7, kSamples));
        Edit(cache.EntryPath("shot"), c.edit);
        EXPECT_FALSE(cache.Load("shot", 7));
    }
}

TEST_F(ClipCacheTest, AFolderThatCannotBeWrittenMeansNoCache) {
    fs::create_directories(folder);
    // A regular file in the middle of the path blocks folder creation for every user, root
    // included, whom permission bits would not stop.
    std::ofstream(folder / "file") << "not a folder";
    ClipCache cache(folder / "file" / "cache");
    EXPECT_FALSE(cache.Store("shot", 7, kSamples));
    EXPECT_FALSE(cache.Load("shot", 7));

    // Loading sounds through it still renders them.
    SetClipCache(cache);
    const std::vector<float> samples = Synthesize("hiss", kRecipe);
    SetClipCache(std::nullopt);
    // Rendering with the unusable cache must give the same samples as rendering with none.
    EXPECT_EQ(samples, Synthesize("hiss", kRecipe));
}

TEST_F(ClipCacheTest, SoundsAreReadBackUntilTheirRecipeChangesOrTheEntryIsDamaged) {
    // This baseline is rendered before any cache is installed, so it comes from the synthesiser
    // itself.
    const std::vector<float> rendered = Synthesize("hiss", kRecipe);
    SetClipCache(ClipCache(folder));
    EXPECT_EQ(Synthesize("hiss", kRecipe), rendered);  // rendered and stored
    ASSERT_TRUE(fs::exists(CurrentClipCache()->EntryPath("hiss")));

    // A stored entry of the right key and length is what the next load plays.
    const auto key = ClipKey("hiss", nlohmann::json::parse(kRecipe));
    // One altered sample tells a cache hit from a fresh render; otherwise both would give equal
    // vectors. The altered version goes through Store, so its checksum is valid.
    std::vector<float> marked = rendered;
    marked[100] = 0.5f;
    ASSERT_TRUE(CurrentClipCache()->Store("hiss", key, marked));
    EXPECT_EQ(Synthesize("hiss", kRecipe), marked);
    // Comments and layout are not the recipe.
    EXPECT_EQ(Synthesize("hiss", std::string("// a hiss\n") + kRecipe + "\n\n"), marked);

    // What the samples depend on is the key: the recipe, and the name, which seeds the noise.
    const std::string louder =
        R"({ "duration": 0.2, "gain": 0.5, "parts": [ { "wave": "noise", "duration": 0.1 } ] })";
    EXPECT_NE(ClipKey("hiss", nlohmann::json::parse(louder)), key);
    EXPECT_NE(ClipKey("hush", nlohmann::json::parse(kRecipe)), key);
    EXPECT_NE(Synthesize("hiss", louder), marked);
    // The louder recipe took over the single entry for this name, so the original recipe misses,
    // renders again and no longer returns the marked samples.
    EXPECT_EQ(Synthesize("hiss", kRecipe), rendered);  // the changed recipe replaced the entry

    // A damaged entry is rendered again and rewritten.
    Edit(CurrentClipCache()->EntryPath("hiss"), [](std::string& b) { b[b.size() - 1] ^= 0x40; });
    EXPECT_EQ(Synthesize("hiss", kRecipe), rendered);
    // Reading the entry directly shows that the repaired samples reached the disk and were not
    // just returned.
    EXPECT_EQ(CurrentClipCache()->Load("hiss", key), rendered);
}

TEST(ClipCacheFolder, IsTheUsersCacheFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/x/cache", "/home/a", "/x/cache/dunmarrow"},
        {nullptr, "/home/a", "/home/a/.cache/dunmarrow"},
        {"relative/cache", "/home/a", "/home/a/.cache/dunmarrow"},  // only an absolute one counts
        {nullptr, nullptr, ""},
    };
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // Values are copied before the loop changes the environment. Afterwards the old pointers are
    // used only to tell an unset variable from a set one.
    const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
    // A null value removes the variable, which is a different state from setting it to an empty
    // string.
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        set("XDG_CACHE_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(DefaultClipCacheFolder(), fs::path(c.folder)) << (c.xdg ? c.xdg : "-");
    }
    set("XDG_CACHE_HOME", xdg ? savedXdg.c_str() : nullptr);
    set("HOME", home ? savedHome.c_str() : nullptr);
}
