/*
 * Passes each message to the installed sinks in the order they were added. Info, Warning and Error
 * only choose the level and go through Write. The list holds plain pointers and owns nothing, so a
 * sink must be removed before it is destroyed, as MemoryLogSink does in its destructor.
 */
#include "platform/base/Log.h"

#include <algorithm>
#include <cstdio>

namespace dm {

namespace {
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view message) {
    for (LogSink* s : Sinks())
        s->Write(level, message);
}
void Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Error(std::string_view message) {
    Write(LogLevel::Error, message);
}
void AddSink(LogSink* sink) {
    Sinks().push_back(sink);
}
void RemoveSink(LogSink* sink) {
    std::erase(Sinks(), sink);
}
}  // namespace Log

bool MemoryLogSink::Contains(std::string_view text) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

void StderrLogSink::Write(LogLevel level, std::string_view message) {
    if (level < minimum_) return;
    const char* prefix =
        level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    // A string_view need not end in a null, so its length goes along as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

}  // namespace dm
