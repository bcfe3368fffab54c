#pragma once
// Timed routines: C++20 coroutines run in steps on the main thread. A routine is a member function
// returning Routine; it is started on a behaviour with StartRoutine, runs its first step at once,
// and then resumes after each co_await of WaitSeconds (game time), NextFrame or EndOfFrame.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace dm {

namespace detail {
// Frames of finished routines are kept for reuse, per thread and by size, so that a routine started
// again and again (a bullet's flight, one per shot) allocates nothing once its size has been seen.
void* TakeRoutineFrame(std::size_t size);
void GiveRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        static void* operator new(std::size_t size) { return detail::TakeRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::GiveRoutineFrame(frame, size);
        }
        WaitKind wait = WaitKind::None;
        double seconds = 0;
        std::exception_ptr failure;  // what ended the routine, if it threw; the world reports it
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Wait this many seconds of scaled game time (stops while the time scale is 0).
inline detail::WaitAwaiter WaitSeconds(double s) {
    return {WaitKind::Seconds, s};
}
// Resume in the next frame, after the per-frame ticks.
inline detail::WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0};
}
// Resume at the end of this frame, after rendering.
inline detail::WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

// Names a started routine so that it can be stopped. Zero is none.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

}  // namespace dm
