#pragma once
// Killing a writer of the save at random moments, over and over. Each round forks a child that runs
// `work`; the child calls `ready` once its first write is saved, so every kill lands among writes and
// none depends on the machine's speed; 0 to 6 ms later it gets SIGKILL, and `check` looks at what it
// left. The rounds stop at the first fatal failure. DUNMARROW_CRASH_KILLS sets how many rounds
// (scripts/crash-saves.sh runs thousands).

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace dm::testkit {

inline int CrashKills(int byDefault) {
    const char* n = std::getenv("DUNMARROW_CRASH_KILLS");
    return n ? std::max(1, std::atoi(n)) : byDefault;
}

inline std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

using Ready = std::function<void()>;

inline void KillRepeatedly(int kills, uint32_t seed, const std::function<void(const Ready&)>& work,
                           const std::function<void(int kill)>& check) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 6000);
    for (int round = 1; round <= kills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            work([fd = fds[1]] {
                const char ready = 1;
                if (write(fd, &ready, 1) != 1) _exit(3);
            });
            _exit(4);  // work never returns
        }
        close(fds[1]);
        char ready = 0;
        ASSERT_EQ(read(fds[0], &ready, 1), 1) << "the writer did not start";
        close(fds[0]);
        usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself";
        check(round);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace dm::testkit
