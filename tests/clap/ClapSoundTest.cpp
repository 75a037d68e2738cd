// tests/clap/ClapSoundTest.cpp: the CLAP build played through clap_entry against the VST 2 build
// played through its entry point: the same programs, notes and rate give the same samples on the
// live and the offline path, in either note dialect, with parameter events at frame offsets, and
// across state saved in one format and loaded in the other. Ended notes come back as note-end
// events, and a program change asks the host to read the values again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClapTimeline.h"
#include "TimelineHost.h"
#include "frame/SynthParameterSet.h"
#include "plugin/RenderQualityCall.h"

namespace {

constexpr float kRate = 44100.0f;

// Where two renders first part, or "" when they are the same samples.
std::string firstDifference(const StereoAudio& a, const StereoAudio& b) {
    if (a.left.size() != b.left.size()) return "lengths differ";
    for (std::size_t i = 0; i < a.left.size(); ++i) {
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0) {
            return "frame " + std::to_string(i) + ": " + std::to_string(a.left[i]) + "/" + std::to_string(a.right[i]) +
                   " against " + std::to_string(b.left[i]) + "/" + std::to_string(b.right[i]);
        }
    }
    return "";
}

bool silent(const StereoAudio& a) {
    for (std::size_t i = 0; i < a.left.size(); ++i)
        if (a.left[i] != 0.0f || a.right[i] != 0.0f) return false;
    return true;
}

// The VST 2 side of a phrase: MIDI at absolute frames.
struct VstPhrase {
    TimelineHost& host;
    void noteOn(std::int64_t frame, int key, int velocity) { host.noteOn(frame, key, velocity); }
    void noteOff(std::int64_t frame, int key) { host.noteOff(frame, key); }
    void midi(std::int64_t frame, unsigned char s, unsigned char d1, unsigned char d2) { host.midi(frame, s, d1, d2); }
};

// The CLAP side: notes as CLAP note events (with ids) or as MIDI on the note port.
struct ClapPhrase {
    ClapTimeline& host;
    bool midiDialect;
    void noteOn(std::int64_t frame, int key, int velocity) {
        if (midiDialect) host.midi(frame, 0x90, static_cast<unsigned char>(key), static_cast<unsigned char>(velocity));
        else host.noteOn(frame, key, velocity, 1000 + key);
    }
    void noteOff(std::int64_t frame, int key) {
        if (midiDialect) host.midi(frame, 0x80, static_cast<unsigned char>(key), 0);
        else host.noteOff(frame, key, 1000 + key);
    }
    void midi(std::int64_t frame, unsigned char s, unsigned char d1, unsigned char d2) { host.midi(frame, s, d1, d2); }
};

// Overlapping notes, bend, wheel, pressure, an unmapped controller, a program change, releases,
// at frames inside and on the edges of blocks.
template <typename Phrase>
void playPhrase(Phrase p, bool programChange) {
    p.noteOn(0, 48, 100);
    p.noteOn(1, 55, 90);
    p.noteOn(511, 60, 127);
    p.midi(700, 0xE0, 0x00, 0x50);
    p.midi(1024, 0xB0, 1, 90);
    p.midi(1500, 0xD0, 70, 0);
    p.midi(2047, 0xA0, 60, 50);
    p.midi(3000, 0xB0, 74, 30);
    p.noteOff(6000, 55);
    if (programChange) p.midi(9000, 0xC0, 17, 0);
    p.noteOn(9001, 67, 80);
    p.noteOff(15000, 48);
    p.noteOff(17000, 60);
    p.noteOff(20000, 67);
}

struct RunCase {
    const char* what;
    int program;
    std::uint32_t announced;
    std::vector<int> clapBlocks;
    std::vector<int> vstBlocks;  // what the plug-in should render them as
    bool offline;
    bool midiDialect;
    bool programChange;
};

const RunCase kRunCases[] = {
    {"live, CLAP notes, first program", 0, 256, {256}, {256}, false, false, false},
    {"live, MIDI notes, uneven blocks, program change",
     9,
     512,
     {100, 512, 37, 1},
     {100, 512, 37, 1},
     false,
     true,
     true},
    {"offline, CLAP notes", 46, 512, {512}, {512}, true, false, true},
    {"offline, MIDI notes, uneven blocks", 3, 512, {512, 13, 300}, {512, 13, 300}, true, true, false},
    // Longer than announced: rendered in pieces of the announced length.
    {"blocks longer than announced", 30, 256, {1000}, {256, 256, 256, 232}, false, false, true},
};

TEST(ClapSound, PlaysTheSameSamplesAsTheVst2Build) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.what);
        ClapTimeline clap(kRate, c.announced, c.offline);
        TimelineHost vst(kRate, static_cast<int>(c.announced), c.offline ? kQualityHigh : kQualityLive);
        ASSERT_TRUE(clap.loaded());
        ASSERT_TRUE(vst.loaded());
        // The program by MIDI on both, before anything plays.
        clap.midi(0, 0xC0, static_cast<unsigned char>(c.program), 0);
        vst.midi(0, 0xC0, static_cast<unsigned char>(c.program), 0);
        playPhrase(ClapPhrase{clap, c.midiDialect}, c.programChange);
        playPhrase(VstPhrase{vst}, c.programChange);
        const StereoAudio fromClap = clap.render(24000, c.clapBlocks);
        const StereoAudio fromVst = vst.render(24000, c.vstBlocks);
        EXPECT_FALSE(silent(fromClap));
        EXPECT_EQ(firstDifference(fromClap, fromVst), "");
    }
}

// A parameter event at a frame offset of a block lands where the VST 2 build, cut into blocks at
// that frame and given the value between them, takes it; values come as the parameter's plain
// value (the cutoff's 0-12, the wave's step).
TEST(ClapSound, ParameterEventsTakeEffectAtTheirFrame) {
    struct Case {
        const char* what;
        int offset;  // in the second block of 512
    };
    const Case cases[] = {{"at the block's start", 0}, {"inside the block", 200}, {"at its last frame", 511}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClapTimeline clap(kRate, 512);
        TimelineHost vst(kRate, 512, kQualityLive);
        ASSERT_TRUE(clap.loaded() && vst.loaded());
        clap.noteOn(0, 57);
        vst.noteOn(0, 57);
        const int at = 512 + c.offset;
        clap.paramValue(at, kF1Cutoff, 3.0);
        clap.paramValue(at, kWave1, 2.0);
        clap.paramValue(at, kF1Mode, 0.0);
        StereoAudio fromClap = clap.render(2048, {512});
        StereoAudio fromVst = vst.render(at, {512});
        vst.setParameter(kF1Cutoff, 3.0f / 12.0f);
        vst.setStep(kWave1, 2, 3);
        vst.setParameter(kF1Mode, 0.0f);
        const StereoAudio rest = vst.render(2048 - at, {512});
        fromVst.left.insert(fromVst.left.end(), rest.left.begin(), rest.left.end());
        fromVst.right.insert(fromVst.right.end(), rest.right.begin(), rest.right.end());
        EXPECT_EQ(firstDifference(fromClap, fromVst), "");
    }
}

std::vector<std::uint8_t> vstChunk(TimelineHost& vst) {
    void* data = nullptr;
    const auto size = vst.aeffect()->dispatcher(vst.aeffect(), vst::kEffGetChunk, 0, 0, &data, 0.0f);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return size > 0 && bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>{};
}

void setVstChunk(TimelineHost& vst, std::vector<std::uint8_t> chunk) {
    vst.aeffect()->dispatcher(vst.aeffect(), vst::kEffSetChunk, 0, static_cast<vst::intptr>(chunk.size()), chunk.data(),
                              0.0f);
}

template <typename Host>
StereoAudio playChord(Host& host) {
    host.noteOn(10, 60);
    host.noteOn(700, 67);
    host.noteOff(9000, 60);
    host.noteOff(9000, 67);
    return host.render(16384, std::vector<int>{512});
}

// A session edited the same way in both: a program chosen by MIDI, then parameter edits.
void editSession(ClapTimeline& clap, TimelineHost& vst) {
    clap.midi(0, 0xC0, 42, 0);
    vst.midi(0, 0xC0, 42, 0);
    clap.render(1024, {512});
    vst.render(1024, {512});
    clap.paramValue(1024, kF1Reso, 55.0);  // a plain 55 of 0-110: normalized 0.5
    clap.paramValue(1024, kChorus, 1.0);
    vst.setParameter(kF1Reso, 0.5f);
    vst.setParameter(kChorus, 1.0f);
    clap.render(1024, {512});
    vst.render(1024, {512});
}

// The state is the bank chunk itself: a session saved by CLAP is the VST 2 build's chunk of the
// same session byte for byte, loads into VST 2 and plays the same, and the other way round.
TEST(ClapSound, StateIsTheVst2ChunkAndLoadsInEitherFormat) {
    ClapTimeline clapOriginal(kRate, 512);
    TimelineHost vstOriginal(kRate, 512, kQualityLive);
    ASSERT_TRUE(clapOriginal.loaded() && vstOriginal.loaded());
    editSession(clapOriginal, vstOriginal);
    std::vector<std::uint8_t> clapState;
    ASSERT_TRUE(clapOriginal.clap().saveState(clapState, 1000));  // a host taking 1000 bytes a call
    const std::vector<std::uint8_t> chunk = vstChunk(vstOriginal);
    ASSERT_FALSE(chunk.empty());
    EXPECT_TRUE(clapState == chunk) << clapState.size() << " bytes against " << chunk.size();

    // CLAP to VST 2.
    TimelineHost vstRestored(kRate, 512, kQualityLive);
    ClapTimeline clapReference(kRate, 512);
    ASSERT_TRUE(vstRestored.loaded() && clapReference.loaded());
    setVstChunk(vstRestored, clapState);
    ASSERT_TRUE(clapReference.clap().loadState(clapState, 333));  // a host giving 333 bytes a call
    const StereoAudio fromClap = playChord(clapReference);
    EXPECT_FALSE(silent(fromClap));
    EXPECT_EQ(firstDifference(playChord(vstRestored), fromClap), "");

    // VST 2 to CLAP.
    ClapTimeline clapRestored(kRate, 512);
    TimelineHost vstReference(kRate, 512, kQualityLive);
    ASSERT_TRUE(clapRestored.loaded() && vstReference.loaded());
    ASSERT_TRUE(clapRestored.clap().loadState(chunk));
    setVstChunk(vstReference, chunk);
    EXPECT_EQ(firstDifference(playChord(clapRestored), playChord(vstReference)), "");
    // And a fresh instance plays otherwise: the state made the difference.
    ClapTimeline fresh(kRate, 512);
    ASSERT_TRUE(fresh.loaded());
    EXPECT_NE(firstDifference(playChord(fresh), fromClap), "");
}

// Hosts free per-note state on a note's end: every note reports its end, with its id, key and
// channel, once its release is over, and not before.
TEST(ClapSound, EndedNotesComeBackAsNoteEndEvents) {
    ClapTimeline clap(kRate, 512);
    ASSERT_TRUE(clap.loaded());
    clap.midi(0, 0xC0, 0, 0);
    clap.noteOn(0, 60, 100, 7);
    clap.noteOn(100, 64, 100, 8, 3);
    clap.noteOn(200, 67, 100, -1);
    clap.noteOff(2000, 60, 7);
    clap.noteOff(2000, 67, -1);
    clap.render(4096, {512});
    // Still sounding or just released: none has ended yet unless its release is already over.
    const auto endedEarly = clap.sentOfType<clap::EventNote>(clap::kEventNoteEnd);
    for (const auto& e : endedEarly) EXPECT_NE(e.key, 64) << "note 64 is still held";
    clap.noteOff(5000, 64, 8, 3);
    clap.render(44100 * 8, {512});  // long enough for any release of program 0
    const auto ended = clap.sentOfType<clap::EventNote>(clap::kEventNoteEnd);
    struct Expected {
        int key, noteId, channel;
    };
    for (const Expected& x : {Expected{60, 7, 0}, Expected{64, 8, 3}, Expected{67, -1, 0}}) {
        int count = 0;
        for (const auto& e : ended)
            count += e.key == x.key && e.noteId == x.noteId && e.channel == x.channel && e.portIndex == 0;
        EXPECT_EQ(count, 1) << "key " << x.key;
    }
    EXPECT_EQ(ended.size(), 3u);
}

// A MIDI program change replaces every value on the audio thread: the plug-in asks for the main
// thread, and from there tells the host to read the values again; the values it then reads are
// the new program's.
TEST(ClapSound, ProgramChangeAsksTheHostToRescanValues) {
    ClapTimeline clap(kRate, 512);
    ASSERT_TRUE(clap.loaded());
    clap.midi(0, 0xC0, 0, 0);
    clap.render(512, {512});
    clap.clap().runCallback();
    double before = 0.0;
    ASSERT_TRUE(clap.clap().paramValue(kF1Cutoff, before));
    const std::size_t rescans = clap.clap().calls().paramsRescans.size();
    clap.midi(512, 0xC0, 46, 0);
    clap.render(512, {512});
    EXPECT_GE(clap.clap().calls().requestCallback, 1);
    EXPECT_GT(clap.clap().calls().threadChecks, 0) << "the host offers thread-check";
    EXPECT_EQ(clap.clap().calls().paramsRescans.size(), rescans) << "no rescan from the audio thread";
    EXPECT_TRUE(clap.clap().runCallback());
    ASSERT_EQ(clap.clap().calls().paramsRescans.size(), rescans + 1);
    EXPECT_TRUE(clap.clap().calls().paramsRescans.back() & clap::kParamRescanValues);
    EXPECT_TRUE(clap.clap().calls().wrongThread.empty());

    TimelineHost vst(kRate, 512, kQualityLive);
    ASSERT_TRUE(vst.loaded());
    vst.midi(0, 0xC0, 46, 0);
    vst.render(512, {512});
    double after = 0.0;
    ASSERT_TRUE(clap.clap().paramValue(kF1Cutoff, after));
    EXPECT_FLOAT_EQ(static_cast<float>(after / 12.0), vst.aeffect()->getParameter(vst.aeffect(), kF1Cutoff));
}

}  // namespace
