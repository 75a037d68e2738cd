// tests/sound/AudioThreadHeapTest.cpp: once the host has set the plug-in up and the first block
// is rendered, the audio-thread calls (automation, MIDI events, rendering) make no heap call
// through a busy session; only a host exceeding what it announced makes the plug-in grow a
// buffer, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "TimelineHost.h"
#include "frame/SynthParameterSet.h"
#include "host/ClapHost.h"
#include "plugin/RenderQualityCall.h"
#include "frame/vst/VstAbi.h"
#if defined(QV_VST3_BUNDLE)
#include "host/Vst3EventList.h"
#include "host/Vst3Host.h"
#include "host/Vst3ParameterChanges.h"
#endif

// ---- Counting allocator -----------------------------------------------------------------
// The executable defines the C allocator's entry points, so they take precedence over the C
// library's for the whole process: the dlopen'ed plug-in and libstdc++'s operator new and
// delete (which end in malloc and free) included. Each one forwards to glibc's own
// implementation. The sanitizers bring allocators of their own that these would bypass:
// such builds keep the allocator as it is and skip.
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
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

// Constant-initialized: the allocator runs before any constructor of this file.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

struct HeapCalls {
    long allocations = 0;
    long releases = 0;
};

// Counts the heap calls made while f runs (any thread; the plug-in starts none of its own).
template <class F>
HeapCalls countHeapCalls(F&& f) {
    allocations = 0;
    releases = 0;
    counting = true;
    f();
    counting = false;
    return {allocations.load(), releases.load()};
}

}  // namespace

#if QV_COUNT_HEAP
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(std::size_t alignment, std::size_t size);

// Out of line: "break onCountedHeapCall" in a debugger shows who allocated.
__attribute__((noinline, visibility("default"))) void onCountedHeapCall(bool allocation) {
    (allocation ? allocations : releases).fetch_add(1, std::memory_order_relaxed);
    asm volatile("");
}
}  // extern "C"

namespace {
inline void noteHeapCall(bool allocation) {
    if (counting.load(std::memory_order_relaxed)) onCountedHeapCall(allocation);
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* malloc(std::size_t size) noexcept {
    noteHeapCall(true);
    return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size) noexcept {
    noteHeapCall(true);
    return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* pointer, std::size_t size) noexcept {
    noteHeapCall(true);
    return __libc_realloc(pointer, size);
}

__attribute__((visibility("default"))) void free(void* pointer) noexcept {
    if (pointer) noteHeapCall(false);
    __libc_free(pointer);
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    noteHeapCall(true);
    return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, std::size_t alignment,
                                                          std::size_t size) noexcept {
    noteHeapCall(true);
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}  // extern "C"
#endif

namespace {

constexpr float kRate = 44100.0f;
constexpr int kAnnouncedBlock = 512;
constexpr int kMaxEvents = 2048;

// The host's audio-thread side, every buffer made beforehand. run() is one period as a host
// does it: automation, then the period's events, then the render.
class AudioPeriod {
public:
    explicit AudioPeriod(vst::AEffect* effect, int maxFrames = 4096)
        : effect(effect),
          events(kMaxEvents),
          list(sizeof(vst::VstEvents) + kMaxEvents * sizeof(vst::VstEvent*)),
          left(static_cast<std::size_t>(maxFrames)),
          right(static_cast<std::size_t>(maxFrames)),
          in0(static_cast<std::size_t>(maxFrames)),
          in1(static_cast<std::size_t>(maxFrames)) {
        automation.reserve(64);
    }

    // Events of the next period, spread over it in the order given.
    void midi(int status, int data1, int data2) {
        if (eventCount == kMaxEvents) return;
        vst::VstMidiEvent& e = events[static_cast<std::size_t>(eventCount++)];
        e = vst::VstMidiEvent{};
        e.type = vst::kEventMidi;
        e.byteSize = sizeof(vst::VstMidiEvent);
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
    }
    void automate(int index, float value) { automation.push_back({index, value}); }
    float* input() { return in0.data(); }
    int eventsQueued() const { return eventCount; }

    // Heap calls of the period; accumulate uses process() instead of processReplacing().
    HeapCalls run(int frames, bool accumulate = false) {
        auto* header = reinterpret_cast<vst::VstEvents*>(list.data());
        header->numEvents = eventCount;
        for (int i = 0; i < eventCount; ++i) {
            events[static_cast<std::size_t>(i)].deltaFrames = frames > 0 ? frames * i / eventCount : 0;
            header->events[i] = reinterpret_cast<vst::VstEvent*>(&events[static_cast<std::size_t>(i)]);
        }
        std::copy_n(in0.begin(), frames, in1.begin());  // the plug-in may write its inputs
        std::fill_n(left.begin(), frames, 0.0f);
        std::fill_n(right.begin(), frames, 0.0f);
        float* inputs[2] = {in1.data(), in1.data()};
        float* outputs[2] = {left.data(), right.data()};
        const HeapCalls calls = countHeapCalls([&] {
            for (const Setting& s : automation) effect->setParameter(effect, s.index, s.value);
            if (eventCount > 0) effect->dispatcher(effect, vst::kEffProcessEvents, 0, 0, header, 0.0f);
            if (accumulate) effect->process(effect, inputs, outputs, frames);
            else effect->processReplacing(effect, inputs, outputs, frames);
        });
        for (int i = 0; i < frames; ++i) {
            for (float x : {left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]}) {
                if (!std::isfinite(x)) finite = false;
                peak = std::max(peak, std::fabs(x));
            }
        }
        eventCount = 0;
        automation.clear();
        return calls;
    }

    bool allFinite() const { return finite; }
    float peakLevel() const { return peak; }

private:
    struct Setting {
        int index;
        float value;
    };

    vst::AEffect* effect;
    std::vector<vst::VstMidiEvent> events;
    int eventCount = 0;
    std::vector<unsigned char> list;
    std::vector<Setting> automation;
    std::vector<float> left, right, in0, in1;
    bool finite = true;
    float peak = 0.0f;
};

// A plug-in set up as a host does it (rate, block size, switched on) with its first block
// rendered: from here on it is in steady state.
struct RunningPlugIn {
    explicit RunningPlugIn(int announcedBlock, vst::intptr quality = 0)
        : host(kRate, announcedBlock, quality),
          period(host.aeffect()) {
        if (!host.loaded()) return;
        host.loadPlainPatch();
        period.run(announcedBlock);
    }

    TimelineHost host;
    AudioPeriod period;
};

constexpr const char* kNotCounted = "heap calls are not counted under a sanitizer's allocator";

TEST(AudioThreadHeap, TheCounterSeesAllocationsMadeInsideThePlugIn) {
    if (!QV_COUNT_HEAP) GTEST_SKIP() << kNotCounted;
    // A bank chunk is built in a buffer of the plug-in's own (new[], the previous one deleted).
    RunningPlugIn plugIn(kAnnouncedBlock);
    ASSERT_TRUE(plugIn.host.loaded());
    vst::AEffect* e = plugIn.host.aeffect();
    void* chunk = nullptr;
    const HeapCalls first = countHeapCalls([&] { e->dispatcher(e, vst::kEffGetChunk, 0, 0, &chunk, 0.0f); });
    const HeapCalls second = countHeapCalls([&] { e->dispatcher(e, vst::kEffGetChunk, 0, 0, &chunk, 0.0f); });
    ASSERT_NE(chunk, nullptr);
    EXPECT_GE(first.allocations, 1);
    EXPECT_GE(second.allocations, 1);
    EXPECT_GE(second.releases, 1);
}

// Periods of uneven length up to the announced size, an empty one among them.
void playBusySession(int announced, vst::intptr quality) {
    RunningPlugIn plugIn(announced, quality);
    ASSERT_TRUE(plugIn.host.loaded());
    AudioPeriod& period = plugIn.period;
    const int lengths[] = {announced, 1, 37, 256, 0, 64, announced - 1, 3, 128, 300, announced, 17, 200, 480};
    const int programs[] = {5, 17, 42, 127, 0, 64, 99, 33};
    constexpr int kPeriods = 400;
    constexpr int kBurstPeriod = 333;  // nearly fills the event queue (1024 entries)
    std::uint32_t seed = 12345;
    const auto random = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    long frame = 0;
    HeapCalls total;
    int eventsSent = 0;
    for (int p = 0; p < kPeriods; ++p) {
        const int frames = lengths[p % std::size(lengths)];
        // External input: a tone with NaN, infinities and absurd values scattered in it.
        float* in = period.input();
        for (int i = 0; i < frames; ++i, ++frame) {
            float x = 0.5f * std::sin(0.0314f * static_cast<float>(frame));
            if (frame % 97 == 0) x = std::numeric_limits<float>::quiet_NaN();
            if (frame % 89 == 0) x = std::numeric_limits<float>::infinity();
            if (frame % 71 == 0) x = -std::numeric_limits<float>::infinity();
            if (frame % 53 == 0) x = 1e30f;
            in[i] = x;
        }
        // Automation lanes: chorus on, the input mixed in, a filter sweep.
        period.automate(kChorus, 1.0f);
        period.automate(kMixExt, 0.3f);
        period.automate(kF1Cutoff, 0.5f + 0.3f * std::sin(0.05f * static_cast<float>(p)));
        if (p % 24 == 0) {
            // Poly, Mono, Unison and Chord in turn, with every trigger mode and voice count.
            const int mode = (p / 24) % 4;
            period.automate(kPlayMode, static_cast<float>(mode) / 3.0f);
            period.automate(kVoices, mode == 0 ? 1.0f : static_cast<float>((p / 96) % 4) / 3.0f);
            period.automate(kTrigMode, static_cast<float>((p / 24) % 6) / 5.0f);
            period.automate(kChord1, 4.0f / 36.0f);
            period.automate(kChord2, 7.0f / 36.0f);
            period.automate(kChord3, static_cast<float>(random(37)) / 36.0f);
        }
        if (p % 50 == 25) period.midi(0xC0, programs[(p / 50) % std::size(programs)], 0);
        if (p % 6 == 0) {
            // A seven-note chord: with the pedal and earlier notes held, voices get stolen.
            const int root = 36 + random(36);
            for (int k : {0, 4, 7, 11, 14, 17, 21}) period.midi(0x90, root + k, 40 + random(88));
        }
        period.midi(0x90, 24 + random(72), 1 + random(127));
        period.midi(0x80, 24 + random(72), 0);
        const int bend = (p * 331) % 16384;
        period.midi(0xE0, bend & 0x7F, bend >> 7);
        period.midi(0xB0, 1, (p * 5) % 128);                             // mod wheel
        period.midi(0xD0, random(128), 0);                               // channel pressure
        period.midi(0xA0, 60, random(128));                              // key pressure
        if (p % 16 == 0) period.midi(0xB0, 64, (p / 16) % 2 ? 0 : 127);  // sustain pedal
        if (p % 70 == 69) period.midi(0xB0, 123, 0);                     // all notes off
        if (p == kBurstPeriod) {
            for (int k = 0; k < 480; ++k) {
                period.midi(0x90, k % 128, 100);
                period.midi(0x80, (k + 64) % 128, 0);
            }
        }
        eventsSent += period.eventsQueued();
        const HeapCalls calls = period.run(frames, p % 9 == 4);
        total.allocations += calls.allocations;
        total.releases += calls.releases;
    }
    // The session did play: sound came out, and none of the input's bad samples reached it.
    EXPECT_GT(eventsSent, 3000);
    EXPECT_TRUE(period.allFinite());
    EXPECT_GT(period.peakLevel(), 0.05f);
    if (QV_COUNT_HEAP) {
        EXPECT_EQ(total.allocations, 0);
        EXPECT_EQ(total.releases, 0);
    }
}

TEST(AudioThreadHeap, ABusySessionMakesNoHeapCall) {
    // The second size is beyond the buffers the plug-in starts with; both resampling paths.
    for (vst::intptr quality : {kQualityLive, kQualityHigh}) {
        for (int announced : {kAnnouncedBlock, 2048}) {
            SCOPED_TRACE(std::to_string(announced) + (quality == kQualityHigh ? ", high quality" : ", live"));
            playBusySession(announced, quality);
        }
    }
    // Played all the same: the sanitizer still checks every access of the session.
    if (!QV_COUNT_HEAP) GTEST_SKIP() << kNotCounted;
}

// Beyond what the host announced the plug-in still does not allocate: more events than the
// queue holds are dropped (and counted), a longer period renders in pieces.
TEST(AudioThreadHeap, AHostExceedingItsAnnouncementAllocatesNothing) {
    if (!QV_COUNT_HEAP) GTEST_SKIP() << kNotCounted;
    struct Case {
        const char* name;
        int events;       // note on/off pairs queued before the render
        int frames;       // period length
        bool accumulate;  // process() instead of processReplacing()
    };
    const Case cases[] = {
        {"events beyond the queue's ring", 800, 256, false},
        {"accumulating period beyond the scratch buffers", 4, 3000, true},
        {"replacing period beyond the announced size", 4, 4000, false},
    };
    RunningPlugIn plugIn(kAnnouncedBlock);
    ASSERT_TRUE(plugIn.host.loaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeapCalls first, again;
        for (HeapCalls* calls : {&first, &again}) {
            for (int k = 0; k < c.events; ++k) {
                plugIn.period.midi(0x90, k % 128, 100);
                plugIn.period.midi(0x80, k % 128, 0);
            }
            *calls = plugIn.period.run(c.frames, c.accumulate);
        }
        EXPECT_EQ(first.allocations, 0);
        EXPECT_EQ(first.releases, 0);
        EXPECT_EQ(again.allocations, 0);
        EXPECT_EQ(again.releases, 0);
    }
}

// The CLAP build's audio thread: process with every kind of event (notes with ids, MIDI,
// parameter values at frame offsets, program changes), ended notes pushed back, and params flush
// between blocks, on the live and the offline path. Each list is filled before the count starts,
// as a host fills its own preallocated lists.
TEST(AudioThreadHeap, TheClapProcessPathMakesNoHeapCall) {
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "live");
        ClapHost clap(QV_CLAP_PATH);
        if (offline) {
            ASSERT_TRUE(clap.render()->set(clap.raw(), clap::CLAP_RENDER_OFFLINE));
        }
        ASSERT_TRUE(clap.activate(kRate, 1, kAnnouncedBlock));
        ASSERT_TRUE(clap.startProcessing());
        ClapEventList events(4096);
        ClapEventCapture sent(4096);
        std::vector<float> left(4096), right(4096), in(4096, 0.1f);
        float* outputs[2] = {left.data(), right.data()};
        float* inputs[2] = {in.data(), in.data()};
        clap.process(kAnnouncedBlock, outputs, inputs, events, sent);  // the first block sets up
        const int lengths[] = {kAnnouncedBlock, 1, 37, 256, 0, 64, kAnnouncedBlock - 1, 3, 128, 300, 17, 480};
        std::uint32_t seed = 777;
        const auto random = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
        };
        HeapCalls total;
        int noteEnds = 0;
        for (int p = 0; p < 300; ++p) {
            const auto frames = static_cast<std::uint32_t>(lengths[p % std::size(lengths)]);
            const std::uint32_t last = frames > 0 ? frames - 1 : 0;
            events.clear();
            sent.clear();
            if (p % 40 == 20) events.midi(0, 0xC0, static_cast<std::uint8_t>(random(128)), 0);
            for (int k = 0; k < 6; ++k) {
                const int key = 36 + random(48);
                events.noteOn(static_cast<std::uint32_t>(random(static_cast<int>(last) + 1)), key, 0.7, 0, p * 8 + k);
                events.noteOff(last, 36 + random(48), 0.0, 0, -1);
            }
            events.paramValue(last / 2, kF1Cutoff, 6.0 + 4.0 * std::sin(0.1 * p));
            events.paramValue(last, kChorus, p % 2);
            events.midi(last, 0xE0, 0, static_cast<std::uint8_t>(random(128)));
            ClapEventList flushed(4);
            flushed.paramValue(0, kF1Reso, random(110));
            const HeapCalls calls = countHeapCalls([&] {
                clap.process(frames, outputs, inputs, events, sent);
                clap.flush(flushed, sent);
            });
            total.allocations += calls.allocations;
            total.releases += calls.releases;
            noteEnds += static_cast<int>(sent.ofType<clap::EventNote>(clap::kEventNoteEnd).size());
        }
        EXPECT_GT(noteEnds, 100) << "the session played and its notes ended";
        if (QV_COUNT_HEAP) {
            EXPECT_EQ(total.allocations, 0);
            EXPECT_EQ(total.releases, 0);
        }
    }
    if (!QV_COUNT_HEAP) GTEST_SKIP() << kNotCounted;
}

#if defined(QV_VST3_BUNDLE)
// The VST 3 build through its own process call: notes, mapped controllers, sample-accurate
// parameter points and program changes, every list made before the call is counted.
TEST(AudioThreadHeap, TheVst3BuildPlaysABusySessionWithoutHeapCalls) {
    for (int mode : {vst3::kRealtime, vst3::kOffline}) {
        SCOPED_TRACE(mode == vst3::kOffline ? "offline" : "live");
        Vst3Host host(QV_VST3_BUNDLE);
        ASSERT_EQ(host.setup(kRate, kAnnouncedBlock, mode), vst3::kResultOk);
        host.component()->activateBus(vst3::kAudio, vst3::kInput, 0, 1);
        host.start();
        const vst3::ParamID bend = host.midiAssignment(0, vst3::kPitchBend);
        const vst3::ParamID wheel = host.midiAssignment(0, vst3::kCtrlModWheel);
        const vst3::ParamID pedal = host.midiAssignment(0, vst3::kCtrlSustainOnOff);
        vst3::ParamID program = vst3::kNoParamId;
        for (const vst3::ParameterInfo& p : host.parameters())
            if (p.flags & vst3::ParameterInfo::kIsProgramChange) program = p.id;
        ASSERT_NE(program, vst3::kNoParamId);
        std::vector<float> left(kAnnouncedBlock), right(kAnnouncedBlock), in(kAnnouncedBlock, 0.1f);
        float* outs[2] = {left.data(), right.data()};
        float* ins[2] = {in.data(), in.data()};
        vst3::AudioBusBuffers outBus{}, inBus{};
        Vst3EventList events;
        Vst3ParameterChanges changes;
        vst3::ProcessData data{};
        data.processMode = mode;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
        const int lengths[] = {kAnnouncedBlock, 1, 37, 256, 0, 64, kAnnouncedBlock - 1, 3, 128, 300, 17, 480};
        HeapCalls total;
        float loudest = 0.0f;
        std::uint32_t seed = 777;
        const auto random = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
        };
        for (int p = 0; p < 300; ++p) {
            const int frames = lengths[p % std::size(lengths)];
            const int last = frames > 0 ? frames - 1 : 0;
            events.clear();
            changes.clear();
            if (p % 5 == 0)
                for (int k : {0, 4, 7, 11}) events.addNote(random(last + 1), 0, 48 + random(24) + k, 0.7f, true);
            events.addNote(last, 0, 36 + random(48), 0.0f, false);
            changes.addPoint(bend, 0, random(1000) / 999.0);
            changes.addPoint(bend, last, random(1000) / 999.0);
            changes.addPoint(wheel, random(last + 1), random(128) / 127.0);
            changes.addPoint(0, 0, 0.3 + 0.2 * std::sin(0.1 * p));  // a filter lane, twice a block
            changes.addPoint(0, last, 0.5);
            if (p % 16 == 0) changes.addPoint(pedal, 0, (p / 16) % 2 ? 0.0 : 1.0);
            if (p % 50 == 25) changes.addPoint(program, 0, random(128) / 127.0);
            outBus.numChannels = 2;
            outBus.channelBuffers32 = outs;
            inBus.numChannels = 2;
            inBus.channelBuffers32 = ins;
            data.numSamples = frames;
            vst3::tresult result = vst3::kResultFalse;
            const HeapCalls calls = countHeapCalls([&] { result = host.processor()->process(data); });
            ASSERT_EQ(result, vst3::kResultOk);
            if (p > 0) {  // the first period brings the instrument to its steady state
                total.allocations += calls.allocations;
                total.releases += calls.releases;
            }
            for (int i = 0; i < frames; ++i) loudest = std::max(loudest, std::fabs(left[static_cast<std::size_t>(i)]));
        }
        host.stop();
        EXPECT_GT(loudest, 0.01f);
        if (QV_COUNT_HEAP) {
            EXPECT_EQ(total.allocations, 0);
            EXPECT_EQ(total.releases, 0);
        }
    }
    if (!QV_COUNT_HEAP) GTEST_SKIP() << kNotCounted;
}
#endif

}  // namespace
