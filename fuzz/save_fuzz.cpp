// Any bytes at all, as a save file and maybe a -wal file beside it, must open into a store that works:
// never a crash, never a refusal. Run with -close_fd_mask=2 to hush the messages meant for the player.
//   mkdir -p fuzz/corpus-work/save && build/fuzz/save_fuzz -close_fd_mask=2 -dict=fuzz/save.dict
//     fuzz/corpus-work/save fuzz/corpus/save
//
// An input is one byte of flags, then the save; with flag 1 the save's length comes first (three bytes,
// lowest first) and the -wal file follows it. fuzz/make-save-seeds.sh makes the seeds.

#include <unistd.h>

#include <algorithm>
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
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    ++data, --size;
    if ((flags & 1) && size >= 3) {
        size_t saveSize = std::min<size_t>(data[0] | data[1] << 8 | data[2] << 16, size - 3);
        Write(path, data + 3, saveSize);
        Write(path + "-wal", data + 3 + saveSize, size - 3 - saveSize);
    } else {
        Write(path, data, size);
    }

    auto store = dm::SqlitePrefStore::Open(path);
    if (!store || !store->persistent()) std::abort();
    store->SetInt("Coin", 7);
    if (store->GetInt("Coin") != 7 || store->unsavedCount() != 0) std::abort();
    store.reset();

    // Whatever was there before, the save now holds what was written, and opens without a word.
    auto again = dm::SqlitePrefStore::Open(path);
    if (!again->movedTo().empty() || !again->StartupNotices().empty() || again->GetInt("Coin") != 7)
        std::abort();
    return 0;
}
