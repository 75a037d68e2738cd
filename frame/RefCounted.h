// frame/RefCounted.h: shared ownership by an explicit count, for toolkit objects and listeners.
#pragma once

#include <cstdint>

// The count starts at 0: the first holder's addRef makes it 1. The holder whose release brings
// it to 0 or below deletes the object. Single-threaded (UI thread): the count is a plain int.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

    void addRef() { ++refCount; }
    // May delete this object: the caller must not touch it afterwards.
    void release() {
        if (--refCount <= 0) delete this;
    }
    int32_t getRefCount() const { return refCount; }

protected:
    int32_t refCount = 0;
};
