// base/RefCounted.h: shared ownership by an explicit count, for toolkit objects and listeners.
#pragma once

#include <atomic>
#include <cstdint>

// The count starts at 0: the first holder's addRef makes it 1. The holder whose release brings
// it to 0 or below deletes the object. The count is atomic: decoded artwork is shared by the
// instances of a process, which hosts may create and destroy on different threads.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

    void addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // May delete this object: the caller must not touch it afterwards.
    void release() {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) delete this;
    }
    // Takes a reference only while another holder still has one: false once the count has
    // reached 0 (a fresh object, or one being deleted). For caches that keep uncounted pointers.
    bool addRefIfHeld() {
        int32_t count = refCount.load(std::memory_order_relaxed);
        while (count > 0) {
            if (refCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                               std::memory_order_relaxed)) {
                return true;
            }
        }
        return false;
    }
    int32_t getRefCount() const { return refCount.load(std::memory_order_relaxed); }

protected:
    std::atomic<int32_t> refCount{0};
};
