#include "app/App.h"

#include "app/AppIcon.h"
#include "app/Balance.h"
#include "app/Game.h"
#include "app/Options.h"
#include "platform/audio/ClipCache.h"
#include "platform/base/Log.h"

namespace dm {

namespace {

constexpr int kIconScale = 8;  // 32 pixels of art, 256 on the desktop

int Balance(const Options& o) {
    BalanceOptions b;
    b.runs = o.balance;
    b.reportDir = o.report;
    b.jobs = o.jobs;
    b.firstSeed = o.seed.value_or(1);
    b.frames = o.frames.value_or(0);
    b.startSave = o.savePath;
    b.contentDir = o.contentDir;
    b.cacheDir = o.cacheDir;
    return RunBalance(b);
}

}  // namespace

int RunApp(int argc, char** argv) {
    ParseResult parsed = ParseOptions(argc, argv);
    if (parsed.exitCode) return *parsed.exitCode;
    const Options& o = parsed.options;
    // Warnings and errors of the log reach the player on stderr; everything with --verbose.
    StderrLogSink toStderr(o.verbose ? LogLevel::Info : LogLevel::Warning);
    Log::AddSink(&toStderr);
    if (!o.writeIcon.empty()) {
        const bool written =
            WriteAppIcon(o.contentDir.empty() ? DefaultContentDir() : o.contentDir, o.writeIcon, kIconScale);
        Log::RemoveSink(&toStderr);
        return written ? 0 : 1;
    }
    // Synthesising every sound is most of a start-up; later starts read them back.
    const std::filesystem::path cache =
        o.cacheDir.empty() ? DefaultClipCacheFolder() : std::filesystem::path(o.cacheDir);
    if (!cache.empty()) SetClipCache(ClipCache(cache));
    int status = o.checkContent ? CheckContentFolder(*o.checkContent) : o.balance ? Balance(o) : RunGame(o);
    Log::RemoveSink(&toStderr);
    return status;
}

}  // namespace dm
