#pragma once
// The diagnostic log. Messages go to every installed sink; the game's own development messages
// ("OK", "Clear", ...) go here and never to the player.

#include <string>
#include <string_view>
#include <vector>

namespace dm {

enum class LogLevel { Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);
void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
}  // namespace Log

// Keeps every message while it is alive; tests read it.
class MemoryLogSink final : public LogSink {
public:
    MemoryLogSink() { Log::AddSink(this); }
    ~MemoryLogSink() override { Log::RemoveSink(this); }
    MemoryLogSink(const MemoryLogSink&) = delete;
    MemoryLogSink& operator=(const MemoryLogSink&) = delete;
    void Write(LogLevel level, std::string_view message) override {
        entries.push_back({level, std::string(message)});
    }
    bool Contains(std::string_view text) const;
    struct Entry {
        LogLevel level;
        std::string message;
    };
    std::vector<Entry> entries;
};

// Writes messages at or above a level to standard error.
class StderrLogSink final : public LogSink {
public:
    explicit StderrLogSink(LogLevel minimum) : minimum_(minimum) {}
    void Write(LogLevel level, std::string_view message) override;

private:
    LogLevel minimum_;
};

}  // namespace dm
