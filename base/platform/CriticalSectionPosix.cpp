// base/platform/CriticalSectionPosix.cpp: the plug-in lock as a recursive pthread mutex.
#include "base/CriticalSection.h"

#include <pthread.h>

CriticalSection::CriticalSection() {
    auto* mutex = new pthread_mutex_t;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive, so the owning thread may lock again as the header promises; without this type, a
    // second lock from the same thread is not promised to succeed.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attr);
    // The attribute is only read by init, so it can go right away.
    pthread_mutexattr_destroy(&attr);
    handle = mutex;
}

CriticalSection::~CriticalSection() {
    auto* mutex = static_cast<pthread_mutex_t*>(handle);
    pthread_mutex_destroy(mutex);
    delete mutex;
}

void CriticalSection::lock() {
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(handle));
}

void CriticalSection::unlock() {
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(handle));
}
