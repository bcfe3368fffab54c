#include "platform/save/WalLog.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace dm {

namespace {

// The log's layout: a 32-byte header, then frames of a 24-byte header and one page each.
constexpr size_t kHeaderBytes = 32;
constexpr size_t kFrameHeaderBytes = 24;
constexpr uint32_t kMagic = 0x377f0682;  // the low bit tells the byte order of the checksums

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t LittleEndian(const uint8_t* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// SQLite's running checksum over 8-byte steps, continued from sum.
void Checksum(const uint8_t* p, size_t n, bool bigEndian, std::array<uint32_t, 2>& sum) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
        sum[0] += (bigEndian ? BigEndian(p + i) : LittleEndian(p + i)) + sum[1];
        sum[1] += (bigEndian ? BigEndian(p + i + 4) : LittleEndian(p + i + 4)) + sum[0];
    }
}

}  // namespace

bool WalLog::Holds(uint32_t page) const {
    return std::binary_search(pages.begin(), pages.end(), page);
}

WalLog ReadWalLog(const std::string& walPath) {
    WalLog log;
    std::ifstream in(walPath, std::ios::binary);
    std::array<uint8_t, kHeaderBytes> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return log;
    std::array<uint8_t, kFrameHeaderBytes> frame{};
    // SQLite reads nothing from a log that ends with its header.
    if (in.peek() == std::ifstream::traits_type::eof()) return log;

    uint32_t magic = BigEndian(&header[0]);
    uint32_t pageSize = BigEndian(&header[8]);
    bool bigEndian = magic & 1;
    std::array<uint32_t, 2> sum{0, 0};
    Checksum(header.data(), 24, bigEndian, sum);
    if ((magic & ~1u) != kMagic || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 ||
        sum[0] != BigEndian(&header[24]) || sum[1] != BigEndian(&header[28])) {
        log.damaged = true;
        return log;
    }
    // Frames count while their salt matches the header's and their checksums run on; only those up
    // to the last commit are read by SQLite.
    std::vector<uint8_t> page(pageSize);
    std::vector<uint32_t> pending;
    while (in.read(reinterpret_cast<char*>(frame.data()), frame.size()) &&
           in.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()))) {
        uint32_t number = BigEndian(&frame[0]);
        if (number == 0 || !std::equal(&frame[8], &frame[16], &header[16])) break;
        Checksum(frame.data(), 8, bigEndian, sum);
        Checksum(page.data(), page.size(), bigEndian, sum);
        if (sum[0] != BigEndian(&frame[16]) || sum[1] != BigEndian(&frame[20])) break;
        pending.push_back(number);
        if (BigEndian(&frame[4]) != 0) {  // a commit: the database's size in pages after it
            log.pages.insert(log.pages.end(), pending.begin(), pending.end());
            pending.clear();
        }
    }
    std::sort(log.pages.begin(), log.pages.end());
    log.pages.erase(std::unique(log.pages.begin(), log.pages.end()), log.pages.end());
    return log;
}

}  // namespace dm
