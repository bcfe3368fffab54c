// Any bytes at all, as a save file (and, when the first byte is odd, a -wal file beside it), must open
// into a store that works: never a crash, never a refusal. Run with -close_fd_mask=2 to hush the
// messages meant for the player.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/save/SqlitePrefStore.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("dm_save_fuzz_" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void Write(const fs::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = Dir();
    for (const auto& entry : fs::directory_iterator(dir))
        fs::remove_all(entry.path());
    const std::string path = (dir / "save.db").string();
    if (size > 0 && (data[0] & 1)) {
        size_t half = (size - 1) / 2;
        Write(path, data + 1, half);
        Write(path + "-wal", data + 1 + half, size - 1 - half);
    } else {
        Write(path, data, size);
    }

    auto store = dm::SqlitePrefStore::Open(path);
    if (!store || !store->persistent()) std::abort();
    store->SetInt("Coin", 7);
    if (store->GetInt("Coin") != 7 || store->unsavedCount() != 0) std::abort();
    store.reset();

    // Whatever was there before, the save now holds what was written.
    auto again = dm::SqlitePrefStore::Open(path);
    if (!again->movedTo().empty() || again->GetInt("Coin") != 7) std::abort();
    return 0;
}
