// base/CriticalSection.h: the one lock of the plug-in (the parameter set's), recursive like a
// Win32 critical section. Implemented once per platform in base/platform/.
#pragma once

class CriticalSection {
public:
    CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection();

    // Any thread. The owning thread may lock again; each lock needs its unlock.
    void lock();
    void unlock();

private:
    void* handle;  // the platform's lock object
};

// Holds a CriticalSection for the lifetime of the scope.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : section(section) { section.lock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    ~ScopedLock() { section.unlock(); }

private:
    CriticalSection& section;
};
