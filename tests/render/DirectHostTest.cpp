// tests/render/DirectHostTest.cpp: the renderer's output equals, sample for sample, what a
// plug-in gives a bare host written here from the binary interface alone; and amsynth, a
// plug-in we did not write, loads and sounds through the renderer.
#include "RenderTestSupport.h"

#include "frame/vst/VstAbi.h"
#include "tests/ToolSkip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;

vst::intptr VSTCALL bareCallback(vst::AEffect*, std::int32_t opcode, std::int32_t, vst::intptr, void*, float) {
    switch (opcode) {
        case vst::kHostVersion: return 2400;
        case vst::kHostGetSampleRate: return static_cast<vst::intptr>(kRate);
        case vst::kHostGetBlockSize: return kBlock;
        default: return 0;
    }
}

struct NoteEvent {
    std::int64_t frame;
    std::uint8_t status, note, velocity;
};

// Loads the plug-in in this process and renders frames of audio with the events placed at their
// frames; returns the first output channel. The library stays loaded on purpose.
std::vector<float> renderDirectly(const char* path, const std::vector<NoteEvent>& events, std::int64_t frames) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) return {};
    auto entry = reinterpret_cast<vst::EntryProc>(dlsym(library, "VSTPluginMain"));
    if (!entry) entry = reinterpret_cast<vst::EntryProc>(dlsym(library, "main"));
    vst::AEffect* e = entry ? entry(bareCallback) : nullptr;
    if (!e) return {};
    e->dispatcher(e, vst::kEffOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, vst::kEffSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    e->dispatcher(e, vst::kEffSetBlockSize, 0, kBlock, nullptr, 0.0f);
    e->dispatcher(e, vst::kEffMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock)),
        out(std::max(2, e->numOutputs), std::vector<float>(kBlock));
    std::vector<float*> inputs = {in[0].data(), in[1].data()}, outputs;
    for (auto& o : out) outputs.push_back(o.data());
    std::vector<float> result;
    std::size_t next = 0;
    for (std::int64_t start = 0; start < frames; start += kBlock) {
        std::vector<vst::VstMidiEvent> midi;
        while (next < events.size() && events[next].frame < start + kBlock) {
            vst::VstMidiEvent m{};
            m.type = vst::kEventMidi;
            m.byteSize = sizeof m;
            m.deltaFrames = static_cast<std::int32_t>(events[next].frame - start);
            m.midiData[0] = static_cast<char>(events[next].status);
            m.midiData[1] = static_cast<char>(events[next].note);
            m.midiData[2] = static_cast<char>(events[next].velocity);
            midi.push_back(m);
            ++next;
        }
        if (!midi.empty()) {
            std::vector<vst::intptr> storage(2 + midi.size());
            auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
            list->numEvents = static_cast<std::int32_t>(midi.size());
            auto** pointers = reinterpret_cast<vst::VstEvent**>(storage.data() + 2);
            for (std::size_t i = 0; i < midi.size(); ++i) pointers[i] = reinterpret_cast<vst::VstEvent*>(&midi[i]);
            e->dispatcher(e, vst::kEffProcessEvents, 0, 0, list, 0.0f);
        }
        e->processReplacing(e, inputs.data(), outputs.data(), kBlock);
        result.insert(result.end(), out[0].begin(), out[0].end());
    }
    e->dispatcher(e, vst::kEffMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, vst::kEffClose, 0, 0, nullptr, 0.0f);
    return result;
}

struct PluginCase {
    const char* name;
    const char* path;
    int initialDelay;  // trimmed by the renderer, so its output leads the bare host's by this much
    // The renderer's quality: the bare host never asks for one, so Quorvelan plays live there.
    // amsynth keeps the default, which it does not understand and must play as it always does.
    const char* quality;
};

std::vector<PluginCase> pluginCases() {
    std::vector<PluginCase> cases;
    if (amsynthInstalled()) cases.push_back({"amsynth", amsynthPath(), 0, "high"});
#ifdef QV_QUORVELAN_PLUGIN
    cases.push_back({"Quorvelan", QV_QUORVELAN_PLUGIN, 24, "live"});
#endif
    return cases;
}

TEST(DirectHost, RenderedNoteListEqualsBareHostSampleForSample) {
    const auto cases = pluginCases();
    if (cases.empty()) QV_SKIP_WITHOUT_TOOL("no plug-in to host (amsynth, Debian package amsynth, is not installed)");
    const std::string dir = scratchDir();
    setenv("HOME", (dir + "/.home").c_str(), 1);  // amsynth reads its presets from HOME, as in the tool's run
    // Times chosen to fall on whole frames at 44.1 kHz; C4 ends where G4 starts.
    const std::vector<NoteEvent> events = {
        {11025, 0x90, 60, 100}, {22050, 0x90, 64, 90}, {33075, 0x80, 60, 0},
        {33075, 0x90, 67, 80},  {44100, 0x80, 64, 0},  {66150, 0x80, 67, 0},
    };
    for (const PluginCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir + "/" + c.name + ".wav";
        const ToolRun run =
            runRenderer(dir, {"-p", c.path, "--notes", "C4@0.25+0.5/100, E4@0.5+0.5/90, G4@0.75+0.75/80", "-b",
                              std::to_string(kBlock), "--format", "float", "--quality", c.quality, "-o", out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("quality live"), std::string::npos) << run.out;
        const auto rendered = readAudio(out);
        ASSERT_FALSE(rendered.empty());
        const std::vector<float>& left = rendered[0];
        const auto direct = renderDirectly(c.path, events, static_cast<std::int64_t>(left.size()) + c.initialDelay);
        ASSERT_GE(direct.size(), left.size() + static_cast<std::size_t>(c.initialDelay));
        std::size_t mismatches = 0, first = left.size();
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (left[i] != direct[i + static_cast<std::size_t>(c.initialDelay)]) {
                ++mismatches;
                first = std::min(first, i);
            }
        }
        EXPECT_EQ(mismatches, 0u) << "first difference at frame " << first;
        // The render ran past the last note-off (1.5 s) into a short tail.
        EXPECT_GT(left.size(), 66150u);
    }
}

TEST(DirectHost, AmsynthLoadsAndSounds) {
    if (!amsynthInstalled()) QV_SKIP_WITHOUT_TOOL("amsynth (Debian package amsynth) is not installed");
    const std::string dir = scratchDir();
    const ToolRun info = runRenderer(dir, {"-p", amsynthPath(), "--info"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Name:        amsynth"), std::string::npos);
    EXPECT_NE(info.out.find("amp_attack"), std::string::npos);

    const ToolRun run =
        runRenderer(dir, {"-p", amsynthPath(), "--notes", "A3@0+1 E4@0+1", "-o", "chord.flac", "--format", "16"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int rate = 0;
    const auto audio = readAudio(dir + "/chord.flac", &rate);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(rate, 44100);
    for (const auto& channel : audio) {
        double sum = 0.0;
        for (float v : channel) sum += static_cast<double>(v) * v;
        const double rmsDb = 10.0 * std::log10(sum / static_cast<double>(channel.size()));
        EXPECT_GT(rmsDb, -30.0);  // measured about -14 dBFS with the default program
    }
    EXPECT_NE(run.out.find("peak"), std::string::npos);
}

}  // namespace
