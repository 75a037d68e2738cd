// base/CountedRef.h: a holder of one counted reference to a RefCounted object.
#pragma once

#include <utility>

// Takes a reference when it starts holding an object and releases it when it stops. adopt()
// wraps a pointer whose reference the caller has already taken.
template <typename T>
class CountedRef {
public:
    CountedRef() = default;
    explicit CountedRef(T* object) : held(object) {
        if (held) held->addRef();
    }
    CountedRef(const CountedRef& other) : CountedRef(other.held) {}
    CountedRef(CountedRef&& other) noexcept : held(std::exchange(other.held, nullptr)) {}
    CountedRef& operator=(CountedRef other) noexcept {
        std::swap(held, other.held);
        return *this;
    }
    ~CountedRef() {
        if (held) held->release();
    }

    static CountedRef adopt(T* referenced) {
        CountedRef r;
        r.held = referenced;
        return r;
    }

    T* get() const { return held; }
    T* operator->() const { return held; }
    T& operator*() const { return *held; }
    explicit operator bool() const { return held != nullptr; }

private:
    T* held = nullptr;
};
