// tests/standalone/AudioPathHeapTest.cpp: what the program does on the audio thread in front of
// the instrument (a port's bytes through the parser, the channel filter, the piano's queue, the
// translation into the instrument's events) makes no heap call, however busy the block.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "FakeInstrument.h"
#include "standalone/InstrumentRunner.h"
#include "standalone/MidiParser.h"

// The sanitizers bring their own operator new; counting would bypass it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_COUNT_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QV_COUNT_HEAP 0
#endif
#endif
#ifndef QV_COUNT_HEAP
#define QV_COUNT_HEAP 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> heapCalls{0};
}  // namespace

#if QV_COUNT_HEAP
// These replace the global operators, so free() does meet what malloc() gave.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) heapCalls.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    if (p && counting.load(std::memory_order_relaxed)) heapCalls.fetch_add(1);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
#endif

namespace {

TEST(AudioPathHeap, ParsingFilteringAndTranslatingABusyBlockMakesNoHeapCall) {
    if (!QV_COUNT_HEAP) GTEST_SKIP() << "a sanitizer's allocator is in place: heap calls are not counted";
    FakeInstrument instrument;
    InstrumentRunner runner;
    runner.attach(&instrument);
    runner.prepare(48000.0, 256);
    MidiParser parser;
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    // More messages than a block takes, on every channel, with running status and sysex mixed in.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 700; ++i) {
        bytes.insert(bytes.end(),
                     {static_cast<std::uint8_t>(0x90 | (i % 16)), static_cast<std::uint8_t>(i % 128), 100, 60, 0});
        if (i % 50 == 0) bytes.insert(bytes.end(), {0xF0, 1, 2, 3, 0xF7, 0xE2, 0, 64, 0xF8});
    }
    std::vector<MidiMessage> messages(2048);
    counting = true;
    for (int block = 0; block < 4; ++block) {
        runner.setChannel(block < 2 ? 0 : 3);  // omni overflows the block's list; channel 3 filters
        int count = 0;
        parser.feed(bytes.data(), bytes.size(), block * 10, [&](const MidiMessage& m) {
            if (count < static_cast<int>(messages.size())) messages[static_cast<std::size_t>(count++)] = m;
        });
        runner.queueFromUi(MidiMessage{0, 0x90, 60, 100});
        runner.process(messages.data(), count, nullptr, outputs, 256);
    }
    counting = false;
    EXPECT_EQ(heapCalls.load(), 0);
    EXPECT_GT(instrument.seenCount, 0u);
    EXPECT_GT(runner.droppedEvents(), 0u) << "the block was meant to overflow the event list";
}

}  // namespace
