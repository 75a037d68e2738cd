// Arrival order, emptiness and the fixed size of the MIDI event queue.
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/EventQueue.h"

TEST(EventQueue, EmptyQueueAnswersFarFutureTime) {
    EventQueue q;
    EXPECT_EQ(q.nextTime(), 99999999);
    EXPECT_EQ(q.pop().frameOffset, 99999999);
    q.push(5, 0, 60, 100);
    EXPECT_EQ(q.nextTime(), 5);
    q.pop();
    EXPECT_EQ(q.nextTime(), 99999999);
}

TEST(EventQueue, KeepsArrivalOrderWithoutSortingOffsets) {
    EventQueue q;
    q.push(30, 0, 60, 100);
    q.push(10, 1, -8192, 0);
    q.push(20, 5, 64, 127);
    const QueuedEvent a = q.pop(), b = q.pop(), c = q.pop();
    EXPECT_EQ(a.frameOffset, 30);
    EXPECT_EQ(a.data1, 60);
    EXPECT_EQ(a.data2, 100);
    EXPECT_EQ(b.frameOffset, 10);
    EXPECT_EQ(b.kind, 1);
    EXPECT_EQ(b.data1, -8192);
    EXPECT_EQ(c.kind, 5);
    EXPECT_TRUE(q.empty());
}

// A burst larger than the ring, arriving while the ring has wrapped: the events that fit keep
// their order, the rest are dropped and counted (the audio thread never allocates), and once
// drained the queue takes events again.
TEST(EventQueue, BurstBeyondTheRingKeepsWhatFitsAndCountsTheRest) {
    EventQueue q;
    int pushed = 0, popped = 0;
    for (; pushed < 900; ++pushed) q.push(pushed, 0, pushed & 127, 1);
    for (; popped < 800; ++popped) ASSERT_EQ(q.pop().frameOffset, popped);
    for (; pushed < 5000; ++pushed) q.push(pushed, 0, pushed & 127, 1);
    EXPECT_EQ(q.size(), EventQueue::kCapacity);
    EXPECT_EQ(q.capacity(), EventQueue::kCapacity);
    EXPECT_EQ(q.overflows(), static_cast<std::uint64_t>(5000 - 800 - EventQueue::kCapacity));
    for (; popped < 800 + EventQueue::kCapacity; ++popped) ASSERT_EQ(q.pop().frameOffset, popped);
    EXPECT_TRUE(q.empty());
    q.push(7, 0, 60, 100);
    EXPECT_EQ(q.pop().frameOffset, 7);
    EXPECT_EQ(q.overflows(), static_cast<std::uint64_t>(5000 - 800 - EventQueue::kCapacity));
}
