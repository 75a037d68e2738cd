// frame/EventQueue.cpp: the fixed event ring.
#include "frame/EventQueue.h"

void EventQueue::push(std::int32_t frameOffset, std::int32_t kind, std::int32_t data1, std::int32_t data2) {
    if (count == kCapacity) {
        ++dropped;
        return;
    }
    // Because head and count are both below kCapacity, one subtraction is enough to wrap. For
    // example, head 1000 and count 100 give tail 76.
    std::int32_t tail = head + count;
    if (tail >= kCapacity) tail -= kCapacity;
    ring[static_cast<std::size_t>(tail)] = QueuedEvent{frameOffset, kind, data1, data2};
    ++count;
}

QueuedEvent EventQueue::pop() {
    // The empty result's time equals what nextTime reports on an empty queue.
    if (count == 0) return QueuedEvent{kEmptyTime, -1, 0, 0};
    const QueuedEvent front = ring[static_cast<std::size_t>(head)];
    if (++head == kCapacity) head = 0;
    --count;
    return front;
}
