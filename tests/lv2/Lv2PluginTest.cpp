// tests/lv2/Lv2PluginTest.cpp: the LV2 build played through lilv against the VST 2 build
// played through its entry point: the same programs and MIDI must give the same samples, also
// when the host runs longer than it announced, after a state round trip and for every preset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Lv2Host.h"
#include "TimelineHost.h"
#include "frame/SynthParameterSet.h"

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
    for (std::size_t i = 0; i < a.left.size(); ++i) {
        if (a.left[i] != 0.0f || a.right[i] != 0.0f) return false;
    }
    return true;
}

// A phrase touching every kind of MIDI the plug-in takes, at frames inside and on the edges of
// runs: overlapping notes, bend, wheel, pressure, a controller, a program change, releases.
template <typename Host>
void playPhrase(Host& host, bool programChange) {
    host.noteOn(0, 48, 100);
    host.noteOn(1, 55, 90);
    host.noteOn(511, 60, 127);
    host.midi(700, 0xE0, 0x00, 0x50);  // bend up
    host.midi(1024, 0xB0, 1, 90);      // mod wheel
    host.midi(1500, 0xD0, 70, 0);      // channel pressure
    host.midi(2047, 0xA0, 60, 50);     // key pressure
    host.midi(3000, 0xB0, 74, 30);     // a controller the plug-in does not map
    host.noteOff(6000, 55);
    if (programChange) host.midi(9000, 0xC0, 17, 0);
    host.noteOn(9001, 67, 80);
    host.noteOff(15000, 48);
    host.noteOff(17000, 60);
    host.noteOff(20000, 67);
}

void selectVstProgram(TimelineHost& vst, int program) {
    vst.aeffect()->dispatcher(vst.aeffect(), vst::kEffSetProgram, 0, program, nullptr, 0.0f);
}

struct RunCase {
    const char* what;
    int program;
    int announced;               // the block length the host announces to both builds
    std::vector<int> lv2Runs;    // run lengths the LV2 host uses
    std::vector<int> vstBlocks;  // the blocks the plug-in should render them as
    bool programChange;
};

const RunCase kRunCases[] = {
    {"runs as announced, first program", 0, 256, {256}, {256}, false},
    {"uneven runs with a program change", 9, 512, {100, 512, 37, 1}, {100, 512, 37, 1}, true},
    // Longer than announced: rendered in pieces of the announced length.
    {"runs longer than announced", 30, 256, {1000}, {256, 256, 256, 232}, true},
};

TEST(Lv2Plugin, PlaysTheSameSamplesAsTheVst2Build) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.what);
        Lv2Host lv2(kRate, c.announced);
        TimelineHost vst(kRate, c.announced);
        ASSERT_TRUE(lv2.loaded());
        ASSERT_TRUE(vst.loaded());
        ASSERT_TRUE(lv2.applyPreset(c.program));
        selectVstProgram(vst, c.program);
        playPhrase(lv2, c.programChange);
        playPhrase(vst, c.programChange);
        const StereoAudio fromLv2 = lv2.render(24000, c.lv2Runs);
        const StereoAudio fromVst = vst.render(24000, c.vstBlocks);
        EXPECT_FALSE(silent(fromLv2));
        EXPECT_EQ(firstDifference(fromLv2, fromVst), "");
        EXPECT_EQ(lv2.latency(), static_cast<float>(vst.aeffect()->initialDelay));
    }
}

// What hosts leave out or get wrong: no URID map or an unusable rate refuse the instance; no
// block length announced renders long runs in pieces of the default length; a NaN in a control
// port moves nothing.
TEST(Lv2Plugin, HostOmissionsAndBadValuesGetASoundResult) {
    const LilvPlugin* plugin = Lv2Host::plugin();
    ASSERT_NE(plugin, nullptr);
    const LV2_Feature* nothing[] = {nullptr};
    EXPECT_EQ(lilv_plugin_instantiate(plugin, kRate, nothing), nullptr);
    LV2_Feature mapFeature{LV2_URID__map, Lv2Host::map()};
    const LV2_Feature* mapOnly[] = {&mapFeature, nullptr};
    for (double rate : {0.0, -44100.0, std::nan("")}) {
        EXPECT_EQ(lilv_plugin_instantiate(plugin, rate, mapOnly), nullptr) << rate;
    }

    Lv2Host unannounced(kRate, 0);
    Lv2Host reference(kRate, 4096);  // the adapter's default block
    ASSERT_TRUE(unannounced.loaded() && reference.loaded());
    playPhrase(unannounced, false);
    playPhrase(reference, false);
    *unannounced.control("F1Cutoff") = std::nanf("");
    const StereoAudio longRuns = unannounced.render(24000, std::vector<int>{10000});
    const StereoAudio pieces = reference.render(24000, std::vector<int>{4096, 4096, 1808});
    EXPECT_FALSE(silent(longRuns));
    EXPECT_EQ(firstDifference(longRuns, pieces), "");
}

// A host's port moves reach the plug-in as the parameter's plain value; the plug-in's own
// changes (a MIDI program change) stand until the host moves a port again.
TEST(Lv2Plugin, ControlPortsSetParametersOnlyWhenMoved) {
    Lv2Host lv2(kRate, 256);
    TimelineHost vst(kRate, 256);
    ASSERT_TRUE(lv2.loaded() && vst.loaded());
    float* cutoff = lv2.control("F1Cutoff");
    float* wave = lv2.control("Wave1");
    ASSERT_TRUE(cutoff && wave);
    // Plain values: cutoff 0..12, wave a step index 0..3.
    *cutoff = 3.0f;
    *wave = 1.0f;
    vst.setParameter(kF1Cutoff, 3.0f / 12.0f);
    vst.setParameter(kWave1, 1.0f / 3.0f);
    lv2.noteOn(0, 57);
    vst.noteOn(0, 57);
    // A program change in the middle: the ports keep their values, and the program stays.
    lv2.midi(4000, 0xC0, 5, 0);
    vst.midi(4000, 0xC0, 5, 0);
    lv2.noteOn(4001, 64);
    vst.noteOn(4001, 64);
    StereoAudio fromLv2 = lv2.render(8192, std::vector<int>{256});
    StereoAudio fromVst = vst.render(8192, std::vector<int>{256});
    EXPECT_EQ(firstDifference(fromLv2, fromVst), "");
    // Then the host moves one port: only that parameter changes.
    *cutoff = 5.5f;
    vst.setParameter(kF1Cutoff, 5.5f / 12.0f);
    fromLv2 = lv2.render(4096, std::vector<int>{256});
    fromVst = vst.render(4096, std::vector<int>{256});
    EXPECT_EQ(firstDifference(fromLv2, fromVst), "");
}

std::vector<char> vstChunk(TimelineHost& vst) {
    void* data = nullptr;
    const auto size = vst.aeffect()->dispatcher(vst.aeffect(), vst::kEffGetChunk, 0, 0, &data, 0.0f);
    const char* bytes = static_cast<const char*>(data);
    return size > 0 && bytes ? std::vector<char>(bytes, bytes + size) : std::vector<char>{};
}

template <typename Host>
StereoAudio playChord(Host& host) {
    host.noteOn(10, 60);
    host.noteOn(700, 67);
    host.noteOff(9000, 60);
    host.noteOff(9000, 67);
    return host.render(16384, std::vector<int>{512});
}

// A state saved as a host saves it (Turtle text with the chunk and the port values) and
// restored into a new instance plays exactly as the VST 2 build given the chunk of the same
// session: also what only the chunk holds, a program chosen by MIDI, comes back.
TEST(Lv2Plugin, RestoredStatePlaysLikeTheVst2BuildRestoredFromItsChunk) {
    Lv2Host original(kRate, 512);
    TimelineHost vstOriginal(kRate, 512);
    ASSERT_TRUE(original.loaded() && vstOriginal.loaded());
    original.midi(0, 0xC0, 42, 0);
    vstOriginal.midi(0, 0xC0, 42, 0);
    original.render(1024, std::vector<int>{512});
    vstOriginal.render(1024, std::vector<int>{512});
    // Then edits through the ports (plain values whose normalized form is exact).
    *original.control("F1Reso") = 55.0f;
    *original.control("Chorus") = 1.0f;
    vstOriginal.setParameter(kF1Reso, 0.5f);
    vstOriginal.setParameter(kChorus, 1.0f);
    original.render(1024, std::vector<int>{512});
    vstOriginal.render(1024, std::vector<int>{512});
    const std::string state = original.saveState();
    ASSERT_NE(state.find("urn:quorvelan:synth#chunk"), std::string::npos) << state.substr(0, 2000);
    std::vector<char> chunk = vstChunk(vstOriginal);
    ASSERT_FALSE(chunk.empty());

    Lv2Host restored(kRate, 512);
    TimelineHost vstRestored(kRate, 512);
    ASSERT_TRUE(restored.loaded() && vstRestored.loaded());
    ASSERT_TRUE(restored.restoreState(state));
    vstRestored.aeffect()->dispatcher(vstRestored.aeffect(), vst::kEffSetChunk, 0,
                                      static_cast<vst::intptr>(chunk.size()), chunk.data(), 0.0f);
    const StereoAudio fromLv2 = playChord(restored);
    EXPECT_FALSE(silent(fromLv2));
    EXPECT_EQ(firstDifference(fromLv2, playChord(vstRestored)), "");
    // A new instance plays its first program: the state made the difference.
    Lv2Host fresh(kRate, 512);
    EXPECT_NE(firstDifference(playChord(fresh), fromLv2), "");
}

// Every factory program as an LV2 preset sounds as the VST 2 build's program of that number.
TEST(Lv2Plugin, EveryPresetSoundsLikeTheVst2Program) {
    for (int program = 0; program < 128; ++program) {
        SCOPED_TRACE("program " + std::to_string(program));
        Lv2Host lv2(kRate, 512);
        TimelineHost vst(kRate, 512);
        ASSERT_TRUE(lv2.loaded() && vst.loaded());
        ASSERT_TRUE(lv2.applyPreset(program));
        selectVstProgram(vst, program);
        for (int n : {48, 55, 64}) {
            lv2.noteOn(n, n, 100);
            vst.noteOn(n, n, 100);
            lv2.noteOff(3000 + n, n);
            vst.noteOff(3000 + n, n);
        }
        const StereoAudio fromLv2 = lv2.render(4096, std::vector<int>{512});
        const StereoAudio fromVst = vst.render(4096, std::vector<int>{512});
        EXPECT_FALSE(silent(fromLv2));
        EXPECT_EQ(firstDifference(fromLv2, fromVst), "");
    }
}

}  // namespace
