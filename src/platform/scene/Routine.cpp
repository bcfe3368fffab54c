#include "platform/scene/Routine.h"

#include <new>

namespace dm {

namespace {

constexpr std::size_t kStep = 64;     // frames are kept in classes of this many bytes
constexpr std::size_t kClasses = 64;  // up to 4 KiB; larger ones go straight to the heap

struct FreeFrame {
    FreeFrame* next;
};

// Trivially destructible, so usable until the thread ends; the closer empties them when the
// thread's other objects go, and from then on frames go straight back to the heap.
thread_local FreeFrame* freeFrames[kClasses];
thread_local bool closed = false;
struct Closer {
    ~Closer() {
        closed = true;
        for (FreeFrame*& head : freeFrames)
            while (FreeFrame* f = head) {
                head = f->next;
                ::operator delete(f);
            }
    }
};
thread_local Closer closer;

std::size_t ClassOf(std::size_t size) {
    return (size + kStep - 1) / kStep;
}

}  // namespace

void* detail::TakeRoutineFrame(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses || closed) return ::operator new(size);
    static_cast<void>(&closer);  // made with the thread's first frame, so that it closes the lists
    if (FreeFrame* f = freeFrames[c]) {
        freeFrames[c] = f->next;
        return f;
    }
    return ::operator new(c* kStep);
}

void detail::GiveRoutineFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses || closed) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[c];
    freeFrames[c] = f;
}

}  // namespace dm
