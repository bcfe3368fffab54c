#include "platform/audio/ClipCache.h"

#include <unistd.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/audio/AudioSynth.h"
#include "platform/audio/SynthPlan.h"
#include "platform/base/Log.h"

namespace dm {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'d', 'm', 'c', 'l', 'i', 'p', '\0', '1'};

struct Header {
    char magic[8];
    uint64_t key;
    uint64_t samples;
    uint64_t checksum;  // of the samples, seeded with the key and the count
};

// A 64-bit hash in four lanes of 8 bytes (the rounds of xxHash64): a few milliseconds for the longest
// track, and any damage a disk or a crash does changes it.
uint64_t Hash(std::span<const std::byte> data, uint64_t seed) {
    constexpr uint64_t kP1 = 0x9E3779B185EBCA87u, kP2 = 0xC2B2AE3D27D4EB4Fu, kP3 = 0x165667B19E3779F9u;
    auto round = [](uint64_t acc, uint64_t word) { return std::rotl(acc + word * kP2, 31) * kP1; };
    uint64_t lane[4] = {seed + kP1 + kP2, seed + kP2, seed, seed - kP1};
    const size_t n = data.size();
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t word;
            std::memcpy(&word, data.data() + i + 8 * k, 8);
            lane[k] = round(lane[k], word);
        }
    }
    uint64_t h =
        std::rotl(lane[0], 1) + std::rotl(lane[1], 7) + std::rotl(lane[2], 12) + std::rotl(lane[3], 18) + n;
    for (; i < n; ++i)
        h = std::rotl(h ^ (static_cast<uint64_t>(data[i]) * kP3), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

uint64_t Checksum(uint64_t key, std::span<const float> samples) {
    return Hash(std::as_bytes(samples), key ^ samples.size());
}

// Clip names come from file names: keep what is safe in one, replace the rest.
std::string FileName(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, 100))
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return (out.empty() ? "_" : out) + ".clip";
}

std::optional<ClipCache>& Current() {
    static std::optional<ClipCache> cache;
    return cache;
}

}  // namespace

fs::path ClipCache::EntryPath(std::string_view name) const {
    return folder_ / FileName(name);
}

std::optional<std::vector<float>> ClipCache::Load(std::string_view name, uint64_t key) const {
    const fs::path path = EntryPath(name);
    std::error_code ec;
    const uintmax_t bytes = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    Header h{};
    if (ec || !in || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
    // The size is checked before anything is allocated for a count that damage may have made huge.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key ||
        (bytes - sizeof h) / sizeof(float) != h.samples || (bytes - sizeof h) % sizeof(float) != 0)
        return std::nullopt;
    std::vector<float> samples(h.samples);
    if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(bytes - sizeof h)) ||
        Checksum(key, samples) != h.checksum)
        return std::nullopt;
    return samples;
}

bool ClipCache::Store(std::string_view name, uint64_t key, std::span<const float> samples) const {
    static unsigned serial = 0;  // two stores in one process never share a scratch file
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const fs::path path = EntryPath(name);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u.tmp", static_cast<long>(getpid()), serial++);
    fs::path scratch = path;
    scratch += suffix;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.samples = samples.size();
    h.checksum = Checksum(key, samples);
    bool ok;
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        ok = out && out.write(reinterpret_cast<const char*>(&h), sizeof h) &&
             out.write(reinterpret_cast<const char*>(samples.data()),
                       static_cast<std::streamsize>(samples.size_bytes()));
        out.close();
        ok = ok && !out.fail();
    }
    if (ok) fs::rename(scratch, path, ec);
    if (!ok || ec) {
        fs::remove(scratch, ec);
        static bool told = false;
        if (!told) Log::Info("sounds are not cached: " + folder_.string() + " cannot be written");
        told = true;
        return false;
    }
    return true;
}

uint64_t ClipKey(std::string_view name, const nlohmann::json& recipe) {
    std::string text = "synth " + std::to_string(kSynthVersion) + " at " + std::to_string(kAudioSampleRate) +
                       " Hz\n" + std::string(name) + "\n" + recipe.dump();
    return Hash(std::as_bytes(std::span(text)), 0);
}

fs::path DefaultClipCacheFolder() {
    // Only an absolute XDG_CACHE_HOME counts; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "dunmarrow";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "dunmarrow";
    return {};
}

void SetClipCache(std::optional<ClipCache> cache) {
    Current() = std::move(cache);
}

const ClipCache* CurrentClipCache() {
    return Current() ? &*Current() : nullptr;
}

}  // namespace dm
