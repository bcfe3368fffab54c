#pragma once
// The preference store kept in an SQLite file. Every value is loaded into memory when the file is opened
// and reads never touch the disk; each write (or each group of writes) is one transaction, committed with
// a full sync before the call returns.
//
// A save that cannot be used is never wiped: it is moved aside (save.db.corrupt, .corrupt.1, ...) with its
// -wal and -shm files, the player is told, and a fresh save starts at the original path. When even that is
// impossible the store runs in memory only, and says so. A file cut short (a page past its end and not in
// the -wal) is damage too. A -wal whose header is damaged, which SQLite would pass over and overwrite, is
// copied aside first (save.db-wal.corrupt). A save that is only in the way of permissions (unreadable,
// read-only, in a read-only folder) is not damaged: it stays where it is, and the player is told that
// progress cannot be kept and why. Tables, indexes, columns and keys of a later version are kept.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/save/MemoryPrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dm {

class SqlitePrefStore final : public MemoryPrefStore {
public:
    // Never fails: the result is always a usable store (at worst an in-memory one).
    static std::unique_ptr<SqlitePrefStore> Open(const std::string& path);

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    void SetInt(std::string_view key, int value) override;
    // Nested groups join the outermost one. Without a database (memory only) a group always applies.
    bool Group(const std::function<void()>& fn) override;

    const std::string& path() const { return path_; }
    // Where an unusable save was moved on open (for logs found without their save, the name their
    // -wal/-shm went under); empty when nothing was moved.
    const std::string& movedTo() const { return movedTo_; }
    // False when there is no database behind the store and nothing will outlive the process.
    bool persistent() const { return db_ != nullptr; }
    // Keys whose latest value has not reached the disk yet (a write failed); retried with the next write.
    size_t unsavedCount() const { return unsaved_.size(); }
    std::vector<std::string> StartupNotices() const override { return notices_; }

private:
    explicit SqlitePrefStore(std::string path) : path_(std::move(path)) {}
    // Loads the save at path_, or moves it aside or leaves it as its state asks; false when the store
    // must stay in memory.
    bool OpenExisting();
    bool Commit(const std::set<std::string, std::less<>>& keys);
    void ReportWriteFailure(int code, const char* what);
    // Reaches the player through the log's errors on stderr, and the front end through StartupNotices.
    void Tell(const std::string& message);

    std::string path_;
    std::string movedTo_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    int groupDepth_ = 0;
    // Values as they were before the running group touched them (nullopt: absent).
    std::map<std::string, std::optional<int>, std::less<>> undo_;
    std::set<std::string, std::less<>> unsaved_;
    std::set<int> reportedFailures_;
    std::vector<std::string> notices_;
    bool toldNotKept_ = false;  // the player knows already that writes will fail
};

// Where the save lives unless the command line names a file: the platform's per-user data folder.
// Creates the folder. Falls back to $XDG_DATA_HOME/dunmarrow, then ~/.local/share/dunmarrow, then the
// current directory.
std::string DefaultSavePath();

}  // namespace dm
