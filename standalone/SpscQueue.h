// standalone/SpscQueue.h: a fixed ring between one writer thread and one reader thread, without
// locks or allocation: the window's piano keys and the ALSA sequencer reach the audio thread
// through it. A full ring refuses the push (the writer keeps the item or counts the loss).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

template <typename T, std::size_t Capacity>
class SpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "Capacity is a power of two");

public:
    // Writer thread.
    bool push(const T& item) {
        const std::size_t head = writeIndex.load(std::memory_order_relaxed);
        if (head - readIndex.load(std::memory_order_acquire) == Capacity) return false;
        items[head & (Capacity - 1)] = item;
        writeIndex.store(head + 1, std::memory_order_release);
        return true;
    }
    // Reader thread.
    bool pop(T& item) {
        const std::size_t tail = readIndex.load(std::memory_order_relaxed);
        if (tail == writeIndex.load(std::memory_order_acquire)) return false;
        item = items[tail & (Capacity - 1)];
        readIndex.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity> items{};
    std::atomic<std::size_t> writeIndex{0};
    std::atomic<std::size_t> readIndex{0};
};
