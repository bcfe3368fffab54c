#pragma once
// A multicast event: an ordered list of (object, operation) subscribers. Raising calls them in
// subscription order; unsubscribing removes the last-added equal pair; raising with none does
// nothing. A handler may subscribe or unsubscribe while the event is being raised: one removed
// then is not called any more, one added then is first called by the next raise.

#include <array>
#include <cstring>
#include <vector>

namespace dm {

template <class... Args>
class Event {
public:
    template <class T>
    void Subscribe(T* obj, void (T::*fn)(Args...)) {
        subscribers_.push_back({obj, Key(fn), &Call<T>, false});
    }
    template <class T>
    void Unsubscribe(T* obj, void (T::*fn)(Args...)) {
        auto key = Key(fn);
        for (size_t i = subscribers_.size(); i-- > 0;) {
            Subscriber& s = subscribers_[i];
            if (!s.removed && s.obj == obj && s.key == key) {
                if (raising_ > 0) {
                    s.removed = true;
                    dirty_ = true;
                } else {
                    subscribers_.erase(subscribers_.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
    }
    void Raise(Args... args) {
        ++raising_;
        for (size_t i = 0, n = subscribers_.size(); i < n; ++i)
            if (!subscribers_[i].removed) {
                const Subscriber s = subscribers_[i];  // the vector may grow during the call
                s.call(s.obj, s.key, args...);
            }
        if (--raising_ == 0 && dirty_) {
            std::erase_if(subscribers_, [](const Subscriber& s) { return s.removed; });
            dirty_ = false;
        }
    }
    size_t count() const {
        size_t n = 0;
        for (auto& s : subscribers_)
            n += s.removed ? 0 : 1;
        return n;
    }
    bool empty() const { return count() == 0; }

private:
    using KeyBytes = std::array<unsigned char, 2 * sizeof(void*)>;
    template <class F>
    static KeyBytes Key(F fn) {
        static_assert(sizeof(F) <= sizeof(KeyBytes));
        KeyBytes k{};
        std::memcpy(k.data(), &fn, sizeof(F));
        return k;
    }
    // The operation is kept as the bytes of its member pointer, called through a plain function,
    // so that subscribing and raising allocate nothing.
    template <class T>
    static void Call(const void* obj, const KeyBytes& key, Args... a) {
        void (T::*fn)(Args...);
        std::memcpy(&fn, key.data(), sizeof fn);
        (static_cast<T*>(const_cast<void*>(obj))->*fn)(a...);
    }
    struct Subscriber {
        const void* obj;
        KeyBytes key;
        void (*call)(const void*, const KeyBytes&, Args...);
        bool removed;
    };
    std::vector<Subscriber> subscribers_;
    int raising_ = 0;
    bool dirty_ = false;
};

}  // namespace dm
