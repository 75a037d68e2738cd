// tests/clap/ClapBadInputTest.cpp: what careless hosts send the CLAP build: no host extensions,
// missing buffers where they are optional (and where they are not), events out of order or
// beyond the block, records of the wrong size, processing before activation, blocks longer than
// announced, NaN values, unusable rates and broken state. Each gets a sound answer: no crash,
// finite output, and where the right answer is known, that answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ClapTimeline.h"
#include "frame/SynthParameterSet.h"
#include "host/ClapHost.h"

namespace {

constexpr std::uint32_t kBlock = 512;

// One stereo block of output and input, with a process record a test can spoil.
struct Block {
    std::vector<float> left = std::vector<float>(8 * kBlock, 0.0f), right = std::vector<float>(8 * kBlock, 0.0f);
    std::vector<float> inL = std::vector<float>(8 * kBlock, 0.25f), inR = std::vector<float>(8 * kBlock, 0.25f);
    float* outs[2] = {left.data(), right.data()};
    float* ins[2] = {inL.data(), inR.data()};
    clap::AudioBuffer output{outs, nullptr, 2, 0, 0};
    clap::AudioBuffer input{ins, nullptr, 2, 0, 0};
    ClapEventList events;
    ClapEventCapture capture;
    clap::Process record{};

    Block() {
        record.steadyTime = -1;
        record.framesCount = kBlock;
        record.audioInputs = &input;
        record.audioInputsCount = 1;
        record.audioOutputs = &output;
        record.audioOutputsCount = 1;
        record.inEvents = events.list();
        record.outEvents = capture.list();
    }
    bool finite() const {
        for (std::size_t i = 0; i < left.size(); ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return false;
        return true;
    }
    float peak() const {
        float p = 0.0f;
        for (std::size_t i = 0; i < left.size(); ++i) p = std::max({p, std::fabs(left[i]), std::fabs(right[i])});
        return p;
    }
};

std::unique_ptr<ClapHost> running(const ClapHostOffer& offer = ClapHostOffer()) {
    auto host = std::make_unique<ClapHost>(QV_CLAP_PATH, offer);
    EXPECT_TRUE(host->activate(44100.0, 1, kBlock));
    EXPECT_TRUE(host->startProcessing());
    return host;
}

// Spoils one part of a process record; the block still carries a note-on at frame 0.
struct RecordCase {
    const char* what;
    void (*spoil)(Block& b);
    bool sounds;  // whether the host still hears the note in this block
};

const RecordCase kRecordCases[] = {
    {"input port not connected",
     [](Block& b) {
         b.record.audioInputsCount = 0;
         b.record.audioInputs = nullptr;
     },
     true},
    {"input count without buffers", [](Block& b) { b.record.audioInputs = nullptr; }, true},
    {"input buffer without channels", [](Block& b) { b.input.data32 = nullptr; }, true},
    {"input channels null", [](Block& b) { b.ins[0] = b.ins[1] = nullptr; }, true},
    {"mono input", [](Block& b) { b.input.channelCount = 1; }, true},
    {"input shares the output buffers", [](Block& b) { b.input.data32 = b.outs; }, true},
    {"no output buffers",
     [](Block& b) {
         b.record.audioOutputsCount = 0;
         b.record.audioOutputs = nullptr;
     },
     false},
    {"output in 64-bit only", [](Block& b) { b.output.data32 = nullptr; }, false},
    {"one output channel", [](Block& b) { b.output.channelCount = 1; }, true},
    {"output channel pointers null", [](Block& b) { b.outs[0] = b.outs[1] = nullptr; }, false},
    {"no input events", [](Block& b) { b.record.inEvents = nullptr; }, false},
    {"no output events", [](Block& b) { b.record.outEvents = nullptr; }, true},
    {"empty block", [](Block& b) { b.record.framesCount = 0; }, false},
    {"block eight times the announced length", [](Block& b) { b.record.framesCount = 8 * kBlock; }, true},
};

TEST(ClapBadInput, SpoiledProcessRecordsGetASoundAnswer) {
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.what);
        auto host = running();
        Block b;
        b.events.noteOn(0, 60, 1.0);
        c.spoil(b);
        EXPECT_EQ(host->processRaw(b.record), clap::kProcessContinue);
        EXPECT_TRUE(b.finite());
        if (c.sounds) {
            EXPECT_GT(b.peak(), 0.01f);
        }
        // The instance goes on playing a proper block afterwards.
        Block next;
        next.events.noteOn(0, 64, 1.0);
        EXPECT_EQ(host->processRaw(next.record), clap::kProcessContinue);
        EXPECT_TRUE(next.finite());
        EXPECT_GT(next.peak(), 0.01f);
    }
}

// Renders one block of the given events in a fresh instance.
void renderEvents(void (*fill)(ClapEventList& events), Block& b) {
    auto host = running();
    b.record.audioInputsCount = 0;
    fill(b.events);
    host->processRaw(b.record);
}

bool sameAudio(const Block& a, const Block& b) {
    return std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.right.size() * sizeof(float)) == 0;
}

// Event lists that break the rules, against the list a careful host would have sent.
TEST(ClapBadInput, BrokenEventListsPlayAsTheirRepairedForm) {
    struct Case {
        const char* what;
        void (*bad)(ClapEventList& e);
        void (*meant)(ClapEventList& e);
    };
    const Case cases[] = {
        {"out of time order",
         [](ClapEventList& e) {
             e.noteOn(300, 67, 0.8);
             e.noteOn(100, 60, 0.8);
             e.noteOn(200, 64, 0.8);
         },
         [](ClapEventList& e) {
             e.noteOn(100, 60, 0.8);
             e.noteOn(200, 64, 0.8);
             e.noteOn(300, 67, 0.8);
         }},
        {"time beyond the block",
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             e.noteOn(100000, 64, 0.8);
         },
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             e.noteOn(kBlock - 1, 64, 0.8);
         }},
        {"NaN parameter value",
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             e.paramValue(10, kF1Cutoff, std::nan(""));
         },
         [](ClapEventList& e) { e.noteOn(0, 60, 0.8); }},
        {"infinite parameter value",
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             e.paramValue(0, kVCAAmount, std::numeric_limits<double>::infinity());
         },
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             e.paramValue(0, kVCAAmount, 1e9);
         }},
        {"unknown parameter ids",
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             e.paramValue(0, kDummy3, 1.0);
             e.paramValue(0, 4000, 1.0);
         },
         [](ClapEventList& e) { e.noteOn(0, 60, 0.8); }},
        {"notes out of range",
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             e.noteOn(0, 128, 0.8);
             e.noteOn(0, -1, 0.8);
             e.noteOn(0, 62, 0.8, 99);
         },
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             e.noteOn(0, 62, 0.8, 0);
         }},
        {"NaN and excessive velocities",
         [](ClapEventList& e) {
             e.noteOn(0, 60, std::nan(""));
             e.noteOn(0, 64, 7.0);
         },
         [](ClapEventList& e) {
             e.noteOn(0, 60, 1.0 / 127.0);
             e.noteOn(0, 64, 1.0);
         }},
        {"events of another space, or cut short",
         [](ClapEventList& e) {
             e.noteOn(0, 60, 0.8);
             clap::EventNote other{};
             other.header = {sizeof other, 0, 7, clap::kEventNoteOn, 0};
             other.key = 64;
             other.velocity = 1.0;
             e.raw(other.header);
             clap::EventNote shorter = other;
             shorter.header.spaceId = clap::kCoreEventSpace;
             shorter.header.size = sizeof(clap::EventHeader) + 4;
             e.raw(shorter.header);
         },
         [](ClapEventList& e) { e.noteOn(0, 60, 0.8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block bad, meant;
        renderEvents(c.bad, bad);
        renderEvents(c.meant, meant);
        EXPECT_TRUE(bad.finite());
        EXPECT_GT(meant.peak(), 0.01f);
        EXPECT_TRUE(sameAudio(bad, meant));
    }
}

TEST(ClapBadInput, ProcessingBeforeActivationIsRefusedWithSilence) {
    ClapHost host(QV_CLAP_PATH);
    Block b;
    std::fill_n(b.left.begin(), kBlock, 0.5f);  // the block the host hands over
    std::fill_n(b.right.begin(), kBlock, 0.5f);
    b.events.noteOn(0, 60, 1.0);
    EXPECT_EQ(host.processRaw(b.record), clap::kProcessError);
    EXPECT_EQ(b.peak(), 0.0f);
    EXPECT_EQ(host.raw()->process(host.raw(), nullptr), clap::kProcessError);
    // Deactivated again: refused again.
    ASSERT_TRUE(host.activate(44100.0, 1, kBlock));
    host.deactivate();
    EXPECT_EQ(host.processRaw(b.record), clap::kProcessError);
}

TEST(ClapBadInput, UnusableActivationsAreRefused) {
    ClapHost host(QV_CLAP_PATH);
    const clap::Plugin* p = host.raw();
    for (double rate : {0.0, -44100.0, 0.5, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(p->activate(p, rate, 1, kBlock)) << rate;
    // A max of 0 or of INT32_MAX frames still activates (pieces of a bounded length).
    for (std::uint32_t maxFrames : {0u, 0x7FFFFFFFu}) {
        ASSERT_TRUE(p->activate(p, 48000.0, 1, maxFrames)) << maxFrames;
        EXPECT_FALSE(p->activate(p, 48000.0, 1, maxFrames)) << "already active";
        p->deactivate(p);
    }
    p->deactivate(p);  // not active: nothing happens
}

// No host extension at all: the instrument still plays, saves and loads state, and reports its
// program changes without a params extension to report to; only the editor, which needs the
// host's timer on X11, is not offered.
TEST(ClapBadInput, AHostWithoutExtensionsStillPlays) {
    ClapTimeline clap(44100.0, kBlock, false, ClapHostOffer::none());
    ASSERT_TRUE(clap.loaded());
    clap.midi(0, 0xC0, 12, 0);
    clap.noteOn(10, 60);
    const StereoAudio audio = clap.render(4096, {kBlock});
    float peak = 0.0f;
    for (float x : audio.left) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.01f);
    EXPECT_TRUE(clap.clap().runCallback());
    std::vector<std::uint8_t> state;
    EXPECT_TRUE(clap.clap().saveState(state));
    EXPECT_TRUE(clap.clap().loadState(state));
#if !defined(_WIN32)
    EXPECT_FALSE(clap.clap().gui()->isApiSupported(clap.clap().raw(), "x11", false));
    EXPECT_FALSE(clap.clap().gui()->create(clap.clap().raw(), "x11", false));
#endif
}

// Broken state: nothing, garbage, a cut-off bank, a stream that fails. The plug-in refuses or
// takes what reads, and plays on.
TEST(ClapBadInput, BrokenStateLeavesAPlayingInstrument) {
    ClapTimeline clap(44100.0, kBlock);
    ASSERT_TRUE(clap.loaded());
    std::vector<std::uint8_t> good;
    ASSERT_TRUE(clap.clap().saveState(good));
    const std::vector<std::vector<std::uint8_t>> broken = {
        {},
        std::vector<std::uint8_t>(37, 0xEE),
        std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3)),
    };
    EXPECT_FALSE(clap.clap().loadState(broken[0]));
    for (std::size_t i = 1; i < broken.size(); ++i) clap.clap().loadState(broken[i]);
    clap::InputStream failing{nullptr,
                              [](const clap::InputStream*, void*, std::uint64_t) -> std::int64_t { return -1; }};
    EXPECT_FALSE(clap.clap().state()->load(clap.clap().raw(), &failing));
    clap::OutputStream refusing{
        nullptr, [](const clap::OutputStream*, const void*, std::uint64_t) -> std::int64_t { return 0; }};
    EXPECT_FALSE(clap.clap().state()->save(clap.clap().raw(), &refusing));
    EXPECT_FALSE(clap.clap().state()->load(clap.clap().raw(), nullptr));
    clap.noteOn(0, 60);
    const StereoAudio audio = clap.render(2048, {kBlock});
    float peak = 0.0f;
    for (float x : audio.left) {
        ASSERT_TRUE(std::isfinite(x));
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(peak, 0.01f);
}

}  // namespace
