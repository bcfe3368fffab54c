#pragma once
// What SQLite will make of a save's -wal file, read before SQLite opens it. SQLite ignores a log whose
// header is damaged without a word, and later overwrites or deletes it with the commits in it; the
// store keeps a copy of such a log first. The pages the log holds tell which pages of the database
// must be in the save file itself.

#include <cstdint>
#include <string>
#include <vector>

namespace dm {

struct WalLog {
    bool damaged = false;         // holds more than a header, but SQLite would not read the header
    std::vector<uint32_t> pages;  // pages written by the log's committed frames, sorted, each once

    bool Holds(uint32_t page) const;
};

// An absent, empty or header-only log holds nothing and is not damaged.
WalLog ReadWalLog(const std::string& walPath);

}  // namespace dm
