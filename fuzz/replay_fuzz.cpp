// Replay files are outside data: any bytes must read as a replay or give "file: offset N, ...:
// message", never a crash; and a replay that reads, written again, reads back to the same.
//   mkdir -p fuzz/corpus-work/replay && build/fuzz/replay_fuzz -dict=fuzz/replay.dict
//     fuzz/corpus-work/replay fuzz/corpus/replay

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto replay = dm::ParseReplay(bytes, "fuzz.rep", &error);
    if (!replay) {
        if (error.rfind("fuzz.rep: offset ", 0) != 0) __builtin_trap();
        return 0;
    }
    // Varints may be written longer than needed, so compare what the bytes mean: written again and
    // read again, they write the same.
    const std::string again = dm::EncodeReplay(*replay);
    auto back = dm::ParseReplay(again, "again.rep", &error);
    if (!back || dm::EncodeReplay(*back) != again) __builtin_trap();
    return 0;
}
