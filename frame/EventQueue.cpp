// frame/EventQueue.cpp: the event ring and its heap fallback.
#include "frame/EventQueue.h"

#include <new>

EventQueue::EventQueue() {
    ring = new QueuedEvent[kInitialCapacity];
    ringCapacity = kInitialCapacity;
}

EventQueue::~EventQueue() { delete[] ring; }

bool EventQueue::grow() {
    // Only reached when a host sends more events than the ring holds before a render drains
    // them; doubling keeps later bursts of that size allocation-free.
    const std::int32_t newCapacity = ringCapacity * 2;
    QueuedEvent* bigger = new (std::nothrow) QueuedEvent[newCapacity];
    if (!bigger) return false;
    for (std::int32_t i = 0; i < count; ++i) bigger[i] = ring[(head + i) % ringCapacity];
    delete[] ring;
    ring = bigger;
    ringCapacity = newCapacity;
    head = 0;
    return true;
}

void EventQueue::push(std::int32_t frameOffset, std::int32_t kind, std::int32_t data1,
                      std::int32_t data2) {
    if (count == ringCapacity && !grow()) return;  // out of memory: nothing else we can do
    std::int32_t tail = head + count;
    if (tail >= ringCapacity) tail -= ringCapacity;
    ring[tail] = QueuedEvent{frameOffset, kind, data1, data2};
    ++count;
}

QueuedEvent EventQueue::pop() {
    if (count == 0) return QueuedEvent{kEmptyTime, -1, 0, 0};
    const QueuedEvent front = ring[head];
    if (++head == ringCapacity) head = 0;
    --count;
    return front;
}
