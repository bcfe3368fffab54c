#pragma once
// Rendered clips kept on disk between runs, so that a start does not synthesise every sound again.
//
// An entry is one file per clip name, holding the key of what it was rendered from (the recipe, the
// clip's name, the synthesiser's version and the sample rate), the sample count and a checksum. It is
// trusted only when all of them match: a changed recipe or a damaged file is rendered again and the entry
// rewritten, whole or not at all. A folder that cannot be written just means no cache.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dm {

class ClipCache {
public:
    explicit ClipCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The samples stored for this clip, or none when there are none, they are damaged, or they were
    // rendered from something else.
    std::optional<std::vector<float>> Load(std::string_view name, uint64_t key) const;
    // Replaces the clip's entry (written aside, then renamed over it). False when it cannot be written.
    bool Store(std::string_view name, uint64_t key, std::span<const float> samples) const;

    std::filesystem::path EntryPath(std::string_view name) const;

private:
    std::filesystem::path folder_;
};

// What a clip's samples depend on: its recipe or score (as parsed, so comments and layout do not count),
// its name (which seeds its noise), the synthesiser's version and the sample rate.
uint64_t ClipKey(std::string_view name, const nlohmann::json& recipe);

// $XDG_CACHE_HOME/dunmarrow, else ~/.cache/dunmarrow; empty when neither is known.
std::filesystem::path DefaultClipCacheFolder();

// The cache that loading sounds goes through; none until the game sets one (tests and tools render).
void SetClipCache(std::optional<ClipCache> cache);
const ClipCache* CurrentClipCache();

}  // namespace dm
