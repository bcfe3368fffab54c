#pragma once
// How a component's members are copied when its object is cloned. Components keep the copy
// constructor the compiler writes: it copies the settings, re-points references into the copy (see
// Ref), and for the rest the members say what a copy gets:
//
//   Runtime<int, -1> slot_;                     // held while running: -1 again in every copy
//   Runtime<std::vector<Particle>> particles_;  // empty in every copy
//   std::vector<Cloned<StateMachineBehaviour>> hooks_;  // every copy gets its own copies
//
// A Runtime reads and writes like the value it holds. Assigning one Runtime to another does not
// compile: components are never assigned.

#include <memory>
#include <type_traits>
#include <utility>

namespace dm {

// Numbers, flags and pointers: a wrapper that converts to the value.
template <class T, auto... Init>
class Runtime {
public:
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) = delete;
    Runtime& operator=(T v) {
        value_ = v;
        return *this;
    }

    operator T() const { return value_; }
    T operator->() const requires std::is_pointer_v<T> { return value_; }
    Runtime& operator++() {
        ++value_;
        return *this;
    }
    T operator++(int) { return value_++; }
    template <class U>
    Runtime& operator+=(const U& u) {
        value_ += u;
        return *this;
    }
    template <class U>
    Runtime& operator-=(const U& u) {
        value_ -= u;
        return *this;
    }

private:
    T value_{Init...};
};

// Classes (containers, smart pointers, caches): the value itself, with the copy that starts afresh.
template <class T, auto... Init>
requires(std::is_class_v<T> && !std::is_final_v<T>) class Runtime<T, Init...> : public T {
public:
    Runtime() : T{Init...} {}
    Runtime(const Runtime&) : T{Init...} {}
    Runtime& operator=(const Runtime&) = delete;
    using T::operator=;
};

// An owned part whose copy is the part's own Clone().
template <class T>
class Cloned {
public:
    Cloned(std::unique_ptr<T> p = nullptr) : p_(std::move(p)) {}  // NOLINT: implicit like unique_ptr
    Cloned(const Cloned& o) : p_(o.p_ ? o.p_->Clone() : nullptr) {}
    Cloned(Cloned&&) noexcept = default;
    Cloned& operator=(Cloned&&) noexcept = default;
    Cloned& operator=(const Cloned&) = delete;
    ~Cloned() = default;

    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    std::unique_ptr<T> p_;
};

}  // namespace dm
