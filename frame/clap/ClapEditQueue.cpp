// frame/clap/ClapEditQueue.cpp
#include "frame/clap/ClapEditQueue.h"

bool ClapEditQueue::push(const Edit& edit) {
    const std::size_t t = tail.load(std::memory_order_relaxed);
    const std::size_t next = (t + 1) % kCapacity;
    // One slot always stays empty so that a full ring (next == head) can be told apart from an
    // empty one (head == tail). With 2048 slots, at most 2047 edits can wait.
    if (next == head.load(std::memory_order_acquire)) {
        lostEdits.store(true, std::memory_order_release);
        return false;
    }
    ring[t] = edit;
    // The tail is published only after the slot is written. The reader's acquire load of tail
    // therefore sees the whole edit.
    tail.store(next, std::memory_order_release);
    return true;
}

bool ClapEditQueue::pop(Edit& edit) {
    const std::size_t h = head.load(std::memory_order_relaxed);
    if (h == tail.load(std::memory_order_acquire)) return false;
    edit = ring[h];
    head.store((h + 1) % kCapacity, std::memory_order_release);
    return true;
}
