/*
 * Runs the game's autoplay in child processes and gathers what they print into a table of results.
 * RunBalance lays out a row for every mission and seed, then worker threads claim rows by an
 * atomic counter, start a child through Spawn and read its stdout with ParseRunOutput. Each worker
 * writes into the row it claimed, while the calling thread polls a second counter and redraws the
 * progress. Once the threads are joined, the rows go to the report writer and the summary is
 * printed.
 */
#include "app/Balance.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/BalanceReport.h"
#include "core/PrefKeys.h"
#include "platform/base/Printable.h"

// Passed to posix_spawn, so that the children inherit this process's environment.
extern char** environ;

namespace dm {

namespace fs = std::filesystem;

namespace {

constexpr int kMissions = PrefKeys::MissionCount;

// Follows the Linux link to the running binary. An empty string means the link could not be read,
// which RunBalance turns into exit status 1.
std::string ThisExecutable() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// Runs a command, its stdout read into out and its stderr into a file; the wait status.
int Spawn(const std::vector<std::string>& args, const fs::path& errFile, std::string& out) {
    int pipeFds[2];
    // Several workers spawn at once. Without O_CLOEXEC a child started by another thread could
    // inherit this write end, and the read loop below would see no end of file until that child
    // exited too.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so descriptor 1 survives in the child while the
    // original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The pointers borrow from args, which has to outlive the spawn. The list must end in a null,
    // and argv[0] doubles as the path to run, with no search of PATH.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, hence the test against 0.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end, or read would wait forever for an end of file.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buf[4096];
    // The pipe is drained before the wait: a child that fills it blocks until someone reads, so
    // waiting first could hang both sides. A read of 0 bytes means that every write end is closed.
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Joins the last lines with " | " so that they fit in one field of the report. A file that cannot
// be opened gives an empty text.
std::string LastLines(const fs::path& file, size_t lines) {
    std::ifstream f(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(f, line);)
        all.push_back(line);
    std::string s;
    // The comparison keeps the unsigned subtraction from wrapping: 5 lines with 3 wanted start at
    // index 2, and 2 lines with 3 wanted start at 0.
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
        s += (s.empty() ? "" : " | ") + all[i];
    return PrintableText(s);
}

// A bar that redraws itself in place on a terminal, and says every tenth otherwise.
class Progress {
public:
    explicit Progress(size_t total) : total_(total), tty_(isatty(2)), start_(Clock::now()) {}
    void Show(size_t done) {
        const double share = total_ ? static_cast<double>(done) / static_cast<double>(total_) : 1;
        const double spent = std::chrono::duration<double>(Clock::now() - start_).count();
        // The mean wall time per finished run times the runs left: 10 of 40 done in 30 s is 3 s
        // each, so 90 s remain. Parallel work is already reflected in the wall time.
        const double left = done ? spent / static_cast<double>(done) * static_cast<double>(total_ - done) : 0;
        if (!tty_) {
            // Whole tenths by integer division: 37 of 250 gives 1. As lastTenth_ starts at 0,
            // nothing is printed before the first tenth is reached, but the final count is printed
            // regardless.
            const size_t tenth = done * 10 / std::max<size_t>(total_, 1);
            if (tenth == lastTenth_ && done != total_) return;
            lastTenth_ = tenth;
            std::fprintf(stderr, "balance: %zu of %zu runs\n", done, total_);
            return;
        }
        constexpr int kWidth = 40;
        // Rounded down, so the bar fills up completely only when the last run is done.
        const int filled = static_cast<int>(share * kWidth);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "\r[%s] %zu/%zu runs %3d%%  %s", bar.c_str(), done, total_,
                     static_cast<int>(share * 100), done ? Duration(left).c_str() : "");
        if (done == total_) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    // 135.7 s becomes "2m15s left". The trailing spaces wipe the end of a longer text drawn before
    // on the same terminal line.
    static std::string Duration(double s) {
        char b[32];
        const int m = static_cast<int>(s) / 60, sec = static_cast<int>(s) % 60;
        std::snprintf(b, sizeof b, "%dm%02ds left  ", m, sec);
        return b;
    }
    size_t total_;
    bool tty_;
    Clock::time_point start_;
    size_t lastTenth_ = 0;
};

}  // namespace

const char* ResultName(BalanceRun::Result r) {
    switch (r) {
        case BalanceRun::Result::Won:
            return "won";
        case BalanceRun::Result::Lost:
            return "lost";
        case BalanceRun::Result::Unfinished:
            return "unfinished";
        case BalanceRun::Result::Crashed:
            return "crashed";
    }
    return "?";
}

// Looks for the outcome line first and falls back to the closing summary. An outcome line that is
// found but cannot be read gives nullopt without trying the summary.
std::optional<BalanceRun> ParseRunOutput(std::string_view out) {
    BalanceRun run;
    // "dunmarrow: autoplay: mission 4 completed in 63.2 s with the AK, 20 kills, 40 coins, 7 cash, 55 health
    // left": the numbers are found by their words, so that the line may name more.
    constexpr std::string_view kOutcome = "dunmarrow: autoplay: mission ";
    if (size_t at = out.find(kOutcome); at != std::string_view::npos) {
        const std::string line(out.substr(at, out.find('\n', at) - at));
        char result[16] = {};
        // The width 15 leaves room for the terminating null in result. All three values must
        // convert: the example gives 4, "completed" and 63.2.
        if (std::sscanf(line.c_str(), "dunmarrow: autoplay: mission %d %15s in %lf s", &run.mission, result,
                        &run.seconds) != 3)
            return std::nullopt;
        // Finds the word, then steps back to the space before its number. In ", 20 kills" that
        // space is the one after the comma, so the scan reads 20. On a missing word the target
        // keeps its value.
        auto count = [&line](const char* word, int& into) {
            const std::string tail = std::string(" ") + word;
            const size_t w = line.find(tail);
            if (w == std::string::npos) return false;
            size_t from = line.rfind(' ', w - 1);
            from = from == std::string::npos ? 0 : from + 1;
            return std::sscanf(line.c_str() + from, "%d", &into) == 1;
        };
        if (!count("kills", run.kills) || !count("coins", run.coins) || !count("cash", run.cash))
            return std::nullopt;
        // Health may be absent from the line, so the return value is ignored and the field stays
        // 0.
        count("health", run.health);
        run.result =
            std::string_view(result) == "completed" ? BalanceRun::Result::Won : BalanceRun::Result::Lost;
        return run;
    }
    // No outcome: the run ran out of frames in the mission.
    constexpr std::string_view kSummary = "dunmarrow: scene GamePlay, mission ";
    if (size_t at = out.find(kSummary); at != std::string_view::npos) {
        const std::string line(out.substr(at, out.find('\n', at) - at));
        unsigned long long frames = 0;
        char state[16] = {};
        // The set takes spaces as well, so a state of several words is read up to the comma. It is
        // read just to get past it to the frames and seconds.
        if (std::sscanf(line.c_str(), "dunmarrow: scene GamePlay, mission %d %15[a-z ], %llu frames, %lf s",
                        &run.mission, state, &frames, &run.seconds) != 4)
            return std::nullopt;
        run.result = BalanceRun::Result::Unfinished;
        run.problem = "no result after " + std::to_string(frames) + " frames";
        return run;
    }
    return std::nullopt;
}

int RunBalance(const BalanceOptions& o) {
    const std::string exe = o.executable.empty() ? ThisExecutable() : o.executable;
    if (exe.empty()) {
        std::fprintf(stderr, "dunmarrow: cannot find the game's own executable to run\n");
        return 1;
    }
    std::error_code ec;
    if (!o.startSave.empty() && !fs::is_regular_file(o.startSave, ec)) {
        std::fprintf(stderr, "dunmarrow: cannot read the save %s to start the runs from\n",
                     PrintableText(o.startSave).c_str());
        return 1;
    }
    const fs::path scratch = fs::temp_directory_path() / ("dunmarrow-balance-" + std::to_string(getpid()));
    fs::remove_all(scratch, ec);
    // create_directories returns false for a folder that already exists, so a leftover that could
    // not be removed also ends here. The process id in the name keeps simultaneous reports apart.
    if (!fs::create_directories(scratch, ec) || ec) {
        std::fprintf(stderr, "dunmarrow: cannot make %s: %s\n", scratch.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<std::string> common = {exe, "--headless", "--autoplay"};
    if (!o.contentDir.empty()) common.insert(common.end(), {"--content", o.contentDir});
    if (!o.cacheDir.empty()) common.insert(common.end(), {"--cache", o.cacheDir});

    // The sounds are made once, before the runs share them.
    {
        std::vector<std::string> warm = common;
        warm.insert(warm.end(), {"--frames", "1", "--save", (scratch / "warm.db").string()});
        std::string ignored;
        // Blocks until the one-frame run has ended, so no worker starts earlier. Its outcome is
        // not examined.
        Spawn(warm, scratch / "warm.err", ignored);
    }

    // Sized in full before the threads start and not resized afterwards, because the workers hold
    // references into it.
    std::vector<BalanceRun> runs(static_cast<size_t>(kMissions * o.runs));
    for (int m = 1; m <= kMissions; ++m)
        for (int r = 0; r < o.runs; ++r) {
            BalanceRun& run = runs[static_cast<size_t>((m - 1) * o.runs + r)];
            run.mission = m;
            // With 100 runs and a first seed of 1, mission 4 gets seeds 301 to 400, so missions do
            // not share seeds.
            run.seed = o.firstSeed + static_cast<uint32_t>((m - 1) * o.runs + r);
        }
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
    // started.
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::fprintf(stderr, "balance: %zu runs (%d of each mission) on %d cores\n", runs.size(), o.runs, jobs);

    std::atomic<size_t> next{0}, done{0};
    auto work = [&] {
        // The atomic increment gives an index to a single worker. Each worker stops at its first
        // index past the end.
        for (size_t i; (i = next++) < runs.size();) {
            BalanceRun& run = runs[i];
            std::string name = std::to_string(run.mission);
            name.insert(0, 1, 'm');
            name += "-s" + std::to_string(run.seed);
            std::vector<std::string> args = common;
            args.insert(args.end(),
                        {"--mission", std::to_string(run.mission), "--seed", std::to_string(run.seed),
                         "--save", (scratch / (name + ".db")).string()});
            if (o.frames > 0) args.insert(args.end(), {"--frames", std::to_string(o.frames)});
            // The save is copied to the very path given to --save, so a run changes its own copy
            // and not the starting save.
            if (!o.startSave.empty()) {
                std::error_code copied;
                fs::copy_file(o.startSave, scratch / (name + ".db"), fs::copy_options::overwrite_existing,
                              copied);
            }
            std::string out;
            const fs::path err = scratch / (name + ".err");
            const int status = Spawn(args, err, out);
            std::optional<BalanceRun> parsed = ParseRunOutput(out);
            // A row is accepted when the child exited with 0, printed an outcome and named the
            // mission it was asked to play.
            if (status == 0 && parsed && parsed->mission == run.mission) {
                // The seed is not in the printed line, so it is carried over before the row is
                // overwritten.
                parsed->seed = run.seed;
                run = *parsed;
            } else {
                run.result = BalanceRun::Result::Crashed;
                // The order matters: a negative status comes from Spawn and is no wait status, so
                // it is ruled out before the wait macros are applied.
                run.problem = status < 0            ? "could not be started"
                              : WIFSIGNALED(status) ? std::string("killed by ") + strsignal(WTERMSIG(status))
                              : status != 0         ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                    : "printed no outcome";
                // Must come before the cleanup below, which deletes the .err file.
                run.problem += ": " + LastLines(err, 3);
            }
            for (const char* ext : {".db", ".db-wal", ".db-shm", ".err"})
                fs::remove(scratch / (name + ext), ec);
            ++done;
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back(work);
    Progress progress(runs.size());
    // SIZE_MAX differs from any real count, so the first pass draws the bar at once, even for an
    // empty list.
    for (size_t seen = SIZE_MAX; seen != runs.size();) {
        const size_t now = done.load();
        if (now != seen) progress.Show(now);
        seen = now;
        if (seen != runs.size()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The lambda uses this function's locals by reference, so the threads must end before it
    // returns and before the scratch folder goes.
    for (std::thread& t : workers)
        t.join();
    fs::remove_all(scratch, ec);

    std::string error;
    if (!WriteBalanceReport(o.reportDir, runs, o.startSave, &error)) {
        std::fprintf(stderr, "dunmarrow: %s\n", error.c_str());
        return 1;
    }
    // The figures go to stdout while progress and errors go to stderr, so they can be redirected
    // apart. Crashed runs do not change the exit status.
    std::printf("%s", BalanceSummaryText(runs).c_str());
    std::printf("balance: the report is in %s (index.html, runs.csv)\n", PrintableText(o.reportDir).c_str());
    return 0;
}

}  // namespace dm
