// Arrival order, emptiness and growth of the MIDI event queue.
#include <gtest/gtest.h>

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

// A burst larger than the preallocated ring, arriving while the ring has wrapped, loses
// nothing and keeps its order.
TEST(EventQueue, BurstBeyondThePoolWrapsAndGrowsInOrder) {
    EventQueue q;
    int pushed = 0, popped = 0;
    for (; pushed < 900; ++pushed) q.push(pushed, 0, pushed & 127, 1);
    for (; popped < 800; ++popped) ASSERT_EQ(q.pop().frameOffset, popped);
    const int capacityBefore = q.capacity();
    for (; pushed < 5000; ++pushed) q.push(pushed, 0, pushed & 127, 1);
    EXPECT_GT(q.capacity(), capacityBefore);
    EXPECT_EQ(q.size(), 5000 - 800);
    for (; popped < 5000; ++popped) ASSERT_EQ(q.pop().frameOffset, popped);
    EXPECT_TRUE(q.empty());
}
