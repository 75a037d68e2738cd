// tests/vst3plugin/Vst3PluginTest.cpp: the VST 3 bundle as a host loads it, against the VST 2
// build of the same instrument: the factory, the sound sample for sample, state across formats,
// parameter texts, MIDI controllers through the mapping, programs, and bad host input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "FormatPair.h"
#include "host/Vst3MemoryStream.h"

using namespace vst3;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A chord, a run, a held note and releases: every voice stage in half a second.
const std::vector<Hit> kScore = {
    {0, 0x90, 60, 100},   {0, 0x90, 64, 90},     {0, 0x90, 67, 80},    {3001, 0x90, 72, 127},
    {7000, 0x80, 60, 0},  {7000, 0x80, 64, 0},   {9100, 0x90, 48, 64}, {12000, 0x80, 67, 0},
    {12000, 0x80, 72, 0}, {15555, 0x90, 55, 30}, {19000, 0x80, 48, 0}, {20000, 0x80, 55, 0},
};

}  // namespace

TEST(Vst3Bundle, LaysOutItsFilesAsHostsExpectAndDescribesOneInstrument) {
    const std::string bundle = QV_VST3_BUNDLE;
    EXPECT_EQ(Vst3Module::libraryInBundle(bundle), bundle + "/Contents/x86_64-linux/Quorvelan.so");
    Vst3Host host(bundle);
    ASSERT_EQ(host.classes().size(), 1u);
    const Vst3ClassEntry& c = host.classes()[0];
    EXPECT_EQ(c.category, "Audio Module Class");
    EXPECT_EQ(c.subCategories, "Instrument|Synth");
    EXPECT_EQ(c.name, "Quorvelan");
    EXPECT_EQ(c.sdkVersion, "VST 3.7.13");
    EXPECT_EQ(c.cardinality, kManyInstances);
    PluginHost vst2(QV_PLUGIN_PATH);
    EXPECT_EQ(c.vendor, vst2.vendorString());
    EXPECT_EQ(std::string(host.factoryInfo().vendor), vst2.vendorString());
    EXPECT_FALSE(host.isSplit());
    EXPECT_EQ(host.factoryInfo().flags & kUnicode, kUnicode);

    // moduleinfo.json names the same class: on Linux the id's bytes are its words in order.
    const std::string info = readFile(bundle + "/Contents/Resources/moduleinfo.json");
    char hex[33] = {};
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", static_cast<unsigned char>(c.cid.bytes[i]));
    EXPECT_NE(info.find(std::string("\"CID\": \"") + hex + "\""), std::string::npos) << info;
    EXPECT_NE(info.find("\"Sub Categories\": [\n        \"Instrument\",\n        \"Synth\""), std::string::npos);
    EXPECT_NE(info.find("\"Name\": \"Quorvelan\""), std::string::npos);
}

// The same notes through both formats: the same samples, live and offline, at several rates and
// block sizes, from several programs.
TEST(Vst3Sound, OutputEqualsTheVst2BuildSampleForSample) {
    struct Case {
        const char* name;
        RenderSetup setup;
    };
    const Case cases[] = {
        {"44.1 kHz, 512, program 0, live", {44100.0, 512, false, 0, 22050}},
        {"48 kHz, 128, program 17, live", {48000.0, 128, false, 17, 24000}},
        {"96 kHz, 1000, program 95, live", {96000.0, 1000, false, 95, 24000}},
        {"44.1 kHz, 64, program 42, offline", {44100.0, 64, true, 42, 22050}},
        {"48 kHz, 4096, program 5, offline", {48000.0, 4096, true, 5, 24000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vst3Host vst3(QV_VST3_BUNDLE);
        PluginHost vst2(QV_PLUGIN_PATH);
        const std::vector<float> three = renderVst3(vst3, c.setup, kScore);
        const std::vector<float> two = renderVst2(vst2, c.setup, kScore);
        EXPECT_GT(peak(two), 0.01);
        EXPECT_EQ(firstDifference(three, two), -1);
        EXPECT_EQ(vst3.processor()->getLatencySamples(), static_cast<uint32>(vst2.effect().initialDelay));
    }
}

TEST(Vst3State, MovesBetweenTheFormatsBothWays) {
    const RenderSetup setup{44100.0, 256, false, 0, 11025};
    const std::vector<Hit> notes = {{0, 0x90, 57, 110}, {6000, 0x80, 57, 0}};
    // VST 2 to VST 3: a program, two edited parameters and a renamed program in the bank.
    {
        PluginHost vst2(QV_PLUGIN_PATH);
        vst2.setProgram(33);
        vst2.setParameter(5, 0.123f);
        vst2.setParameter(20, 0.9f);
        vst2.setProgramName("Moved Over");
        const std::vector<std::uint8_t> bank = vst2.getChunk(false);
        Vst3Host vst3(QV_VST3_BUNDLE);
        ASSERT_TRUE(vst3.loadState(bank));
        EXPECT_EQ(vst3.saveState(), bank);
        EXPECT_FLOAT_EQ(static_cast<float>(vst3.controller()->getParamNormalized(5)), vst2.getParameter(5));
        EXPECT_FLOAT_EQ(static_cast<float>(vst3.controller()->getParamNormalized(20)), vst2.getParameter(20));
        RenderSetup from33 = setup;
        from33.program = 33;
        EXPECT_EQ(firstDifference(renderVst3(vst3, from33, notes), renderVst2(vst2, from33, notes)), -1);
    }
    // VST 3 to VST 2, through a stream that hands out 100 bytes a read.
    {
        Vst3Host vst3(QV_VST3_BUNDLE);
        vst3.controller()->setParamNormalized(programParameter(vst3), 70 / 127.0);
        vst3.controller()->setParamNormalized(7, 0.4);
        Vst3MemoryStream saved;
        ASSERT_EQ(vst3.component()->getState(&saved), kResultOk);
        Vst3MemoryStream dripping(saved.bytes());
        dripping.setReadLimit(100);
        Vst3Host other(QV_VST3_BUNDLE);
        ASSERT_EQ(other.component()->setState(&dripping), kResultOk);
        EXPECT_EQ(other.saveState(), saved.bytes());
        PluginHost vst2(QV_PLUGIN_PATH);
        vst2.setChunk(saved.bytes(), false);
        EXPECT_EQ(vst2.currentProgram(), 70);
        EXPECT_FLOAT_EQ(vst2.getParameter(7), static_cast<float>(vst3.controller()->getParamNormalized(7)));
        EXPECT_EQ(vst2.getChunk(false), saved.bytes());
    }
}

TEST(Vst3Parameters, AreTheLv2SetWithTextBothWaysAsTheVst2DisplayShows) {
    Vst3Host vst3(QV_VST3_BUNDLE);
    PluginHost vst2(QV_PLUGIN_PATH);
    int real = 0;
    for (const vst3::ParameterInfo& p : vst3.parameters()) {
        if (p.flags & (vst3::ParameterInfo::kIsHidden | vst3::ParameterInfo::kIsProgramChange)) continue;
        ++real;
        const int index = static_cast<int>(p.id);
        SCOPED_TRACE(vst2.parameterName(index));
        ASSERT_LT(index, vst2.numParams());
        EXPECT_EQ(toUtf8(p.title), vst2.parameterName(index));
        const std::vector<double> values = p.stepCount > 0 ? std::vector<double>{0.0, 1.0 / p.stepCount, 1.0}
                                                           : std::vector<double>{0.0, 0.1, 0.37, 0.5, 0.8125, 1.0};
        for (double v : values) {
            vst2.setParameter(index, static_cast<float>(v));
            const std::string shown = vst2.parameterDisplay(index);
            const std::string text = vst3.paramText(p.id, v);
            EXPECT_EQ(text, shown) << "at " << v;
            double back = -1.0;
            ASSERT_TRUE(vst3.paramFromText(p.id, text, back)) << text;
            EXPECT_EQ(vst3.paramText(p.id, back), text);
            if (p.stepCount > 0) {
                EXPECT_NEAR(back * p.stepCount, std::round(back * p.stepCount), 1e-5) << "a step of its own";
            }
        }
    }
    EXPECT_EQ(real, 83);
}

// Bend and wheel through the host's controller mapping play as MIDI bend and wheel do in VST 2.
TEST(Vst3Midi, BendWheelPressureAndPedalThroughTheMappingPlayAsMidiDoesInVst2) {
    struct Case {
        const char* name;
        int program;
        bool audible;  // the factory programs route no pressure: it must arrive all the same
        std::vector<Hit> hits;
    };
    const Case cases[] = {
        {"bend up, down and back mid-note",
         0,
         true,
         {{0, 0x90, 60, 100}, {2000, 0xE0, 0x7F, 0x7F}, {6000, 0xE0, 0, 0}, {9000, 0xE0, 0, 64}, {15000, 0x80, 60, 0}}},
        {"the wheel brings in vibrato (Saw Lead)",
         29,
         true,
         {{0, 0xB0, 1, 127}, {0, 0x90, 64, 100}, {8000, 0xB0, 1, 40}, {15000, 0x80, 64, 0}}},
        {"channel pressure", 33, false, {{0, 0x90, 62, 90}, {4000, 0xD0, 120, 0}, {15000, 0x80, 62, 0}}},
        {"the pedal holds a released note",
         0,
         true,
         {{0, 0xB0, 64, 127}, {0, 0x90, 67, 100}, {3000, 0x80, 67, 0}, {12000, 0xB0, 64, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderSetup setup{44100.0, 512, false, c.program, 22050};
        Vst3Host vst3(QV_VST3_BUNDLE);
        PluginHost vst2(QV_PLUGIN_PATH);
        const std::vector<float> two = renderVst2(vst2, setup, c.hits);
        EXPECT_EQ(firstDifference(renderVst3(vst3, setup, c.hits), two), -1);
        // And the controllers matter: without them the sound differs.
        if (!c.audible) continue;
        std::vector<Hit> notesOnly;
        for (const Hit& h : c.hits)
            if (h.status == 0x90 || h.status == 0x80) notesOnly.push_back(h);
        PluginHost plain(QV_PLUGIN_PATH);
        EXPECT_NE(firstDifference(renderVst2(plain, setup, notesOnly), two), -1);
    }
}

TEST(Vst3Programs, TheFactoryProgramsAreTheHostsListAndAProgramChangeLoadsOne) {
    Vst3Host vst3(QV_VST3_BUNDLE);
    PluginHost vst2(QV_PLUGIN_PATH);
    ProgramListID list = kNoProgramListId;
    const std::vector<std::string> names = vst3.programNames(list);
    EXPECT_NE(list, kNoProgramListId);
    EXPECT_EQ(names, vst2.programNames());
    ASSERT_EQ(names.size(), 128u);
    // The program parameter, as the host's MIDI program change arrives: in a queue.
    const ParamID program = programParameter(vst3);
    vst3.setup(44100.0, 256);
    vst3.start();
    std::vector<float> l(256), r(256);
    float* out[2] = {l.data(), r.data()};
    vst3.process({}, {{program, 0, 95 / 127.0}}, out, 256);
    EXPECT_NEAR(vst3.controller()->getParamNormalized(program), 95 / 127.0, 1e-9);
    EXPECT_EQ(vst3.paramText(program, 95 / 127.0), names[95]);
    vst2.setProgram(95);
    vst3.stop();
    EXPECT_EQ(vst3.saveState(), vst2.getChunk(false));
}

// Calls out of order, missing buffers, odd sizes: a sound answer and sound output.
TEST(Vst3HostInput, BadCallsGetASoundAnswerFromTheRealInstrument) {
    Vst3Host host(QV_VST3_BUNDLE);
    std::vector<float> l(8192, 7.0f), r(8192, 7.0f);
    float* out[2] = {l.data(), r.data()};
    // Before any set-up: silence, not a crash, and the note is taken.
    EXPECT_EQ(host.process({{0, 60, 0.8f, true}}, {}, out, 256), kResultOk);
    EXPECT_EQ(peak(std::vector<float>(l.begin(), l.begin() + 256)), 0.0);
    // Null channel pointers.
    host.setup(48000.0, 256);
    host.start();
    float* none[2] = {nullptr, nullptr};
    EXPECT_EQ(host.process({{0, 60, 0.8f, true}}, {}, none, 256), kResultOk);
    // A block far longer than announced, with a parameter queue beyond its end.
    EXPECT_EQ(host.process({{10, 64, 1.0f, true}}, {{0, 9000, 0.5}, {0, 4000, 0.2}}, out, 8192), kResultOk);
    EXPECT_GT(peak(l), 0.0);
    for (float x : l) ASSERT_TRUE(std::isfinite(x));
    // State streams that end early: the instrument keeps what it can read and plays on.
    const std::vector<std::uint8_t> bank = host.saveState();
    for (size_t cut : {size_t(1), size_t(7), size_t(100), bank.size() / 2, bank.size() - 1}) {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> part(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(cut));
        Vst3MemoryStream stream(part);
        EXPECT_EQ(host.component()->setState(&stream), kResultOk);
        EXPECT_EQ(host.process({{0, 60, 0.8f, true}}, {}, out, 512), kResultOk);
        for (int i = 0; i < 512; ++i) ASSERT_TRUE(std::isfinite(l[static_cast<size_t>(i)]));
    }
    // Unknown interfaces on every object a host holds.
    const Uid nobody = makeUid(0xDEADBEEF, 1, 2, 3);
    for (FUnknown* object : {static_cast<FUnknown*>(host.component()), static_cast<FUnknown*>(host.controller()),
                             static_cast<FUnknown*>(host.module().factory())}) {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->queryInterface(nobody.data(), &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(host.module().factory()->createInstance(nobody.data(), IComponent::iid.data(), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    host.stop();
}

TEST(Vst3Latency, OfflineProcessingTakesTheHighQualityPathAndTheHostHearsOfTheNewLatency) {
    Vst3Host host(QV_VST3_BUNDLE);
    PluginHost vst2(QV_PLUGIN_PATH);
    struct Case {
        int mode;
        bool high;
    };
    const Case cases[] = {{kRealtime, false}, {kOffline, true}, {kPrefetch, false}};
    uint32 previous = host.processor()->getLatencySamples();
    int changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        host.handler().clear();
        ASSERT_EQ(host.setup(48000.0, 512, c.mode), kResultOk);
        vst2.requestQuality(c.high);
        const uint32 latency = host.processor()->getLatencySamples();
        EXPECT_EQ(latency, static_cast<uint32>(vst2.effect().initialDelay));
        const std::vector<int32> restarts = host.handler().restarts();
        const bool asked = std::find(restarts.begin(), restarts.end(), kLatencyChanged) != restarts.end();
        EXPECT_EQ(asked, latency != previous);
        changes += latency != previous;
        previous = latency;
    }
    EXPECT_EQ(changes, 2) << "to the high-quality path and back";
}
