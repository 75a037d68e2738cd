// Costs of the frame's per-block and per-event work: the smoothing tick over the synth's
// parameters, MIDI events through the queue, and a program switch (as MIDI program change
// does on the audio thread).
#include <benchmark/benchmark.h>

#include <vector>

#include "frame/EventQueue.h"
#include "frame/SynthParameterSet.h"

static void BM_SmoothingTickAllMoving(benchmark::State& state) {
    SynthParameterSet set(nullptr);
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 0.5f ? 0.1f : 0.9f;
        for (int i = 0; i < set.count(); ++i) set.parameter(i).setFromHost(x);
        set.smoothingTick();
        benchmark::DoNotOptimize(set.engineReal(kF1Cutoff));
    }
}
BENCHMARK(BM_SmoothingTickAllMoving);

static void BM_SmoothingTickIdle(benchmark::State& state) {
    SynthParameterSet set(nullptr);
    set.smoothingTick();
    set.smoothingTick();
    for (auto _ : state) {
        set.smoothingTick();
        benchmark::DoNotOptimize(set.engineReal(kF1Cutoff));
    }
}
BENCHMARK(BM_SmoothingTickIdle);

// One block's worth of events (range(0) of them) queued and drained.
static void BM_EventQueuePushPop(benchmark::State& state) {
    EventQueue queue;
    const int events = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < events; ++i) queue.push(i, 0, i & 127, 100);
        while (queue.nextTime() < 99999999) benchmark::DoNotOptimize(queue.pop());
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_EventQueuePushPop)->Arg(16)->Arg(512);

// Writing the live state as a blob and reading another: the work of one program switch.
static void BM_ProgramSwitchBlobs(benchmark::State& state) {
    SynthParameterSet set(nullptr);
    std::vector<std::uint8_t> blob(static_cast<size_t>(4 * set.blobSize()));
    set.writeBlob(blob.data(), static_cast<std::int64_t>(blob.size()));
    for (auto _ : state) {
        set.writeBlob(blob.data(), static_cast<std::int64_t>(blob.size()));
        set.readBlob(blob.data(), set.blobSize());
    }
}
BENCHMARK(BM_ProgramSwitchBlobs);
