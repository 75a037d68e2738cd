// The built plug-in as a host sees it: identity, parameters, chunks, MIDI and capabilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "PluginLoader.h"
#include "frame/ParameterBinding.h"
#include "frame/ParameterSet.h"
#include "frame/PluginBase.h"
#include "frame/vst/InstrumentEffect.h"
#include "frame/SynthParameterSet.h"
#include "plugin/RenderQualityCall.h"
#include "tests/ToolSkip.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Assembles a little-endian 32-bit signed integer from the four bytes starting at `at`; the top
// byte is widened to unsigned before the 24-bit shift so a set high bit cannot overflow int. Bytes
// 24, 0, 0, 0 give 24. The caller must have checked that at + 3 is inside the vector, which the
// chunk test does by asserting the size first.
std::int32_t intAt(const Bytes& b, size_t at) {
    return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

// Index 1 asks for the current program's chunk and 0 for the whole bank; the plug-in points `data`
// at its own buffer and returns the length. The bytes are copied into a vector the test owns, and
// a null pointer gives an empty vector.
Bytes chunkOf(vst::AEffect* e, bool program) {
    void* data = nullptr;
    const vst::intptr size = dispatch(e, vst::kEffGetChunk, program ? 1 : 0, 0, &data);
    const auto* p = static_cast<const std::uint8_t*>(data);
    return p ? Bytes(p, p + size) : Bytes();
}

// Each test gets a fresh, unopened instance from the default entry point, with `host` recording
// every call the plug-in makes. Members are destroyed in reverse order, so `instance` closes the
// effect while `host`, its listener, still exists.
class HostedPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT inside SetUp ends the test at once if create throws HostError, so no test body
        // runs with a null instance.
        ASSERT_NO_THROW(instance = host.create(QV_PLUGIN_PATH));
        effect = instance->rawEffect();
        ASSERT_NE(effect, nullptr);
    }
    TestHost host;
    std::unique_ptr<PluginHost> instance;  // closes the effect when the test ends
    vst::AEffect* effect = nullptr;
};

}  // namespace

// Both built libraries are loaded through both exported entry names, and every field and string
// must match except uniqueID, which is each library's own.
TEST(PluginEntry, BothVariantsPresentTheSameIdentityButTheirOwnIdentifier) {
    struct Variant {
        const char* path;
        std::int32_t id;
    };
    const Variant variants[] = {{QV_PLUGIN_PATH, 0x31373678}, {QV_PLUGIN_K4Z9_PATH, 0x6B347A39}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.path);
        TestHost host;
        for (const char* entryName : {"VSTPluginMain", "main"}) {
            SCOPED_TRACE(entryName);
            std::unique_ptr<PluginHost> instance;
            ASSERT_NO_THROW(instance = host.create(v.path, entryName));
            // Confirms the loader really resolved the requested symbol rather than falling back to
            // the other one.
            EXPECT_STREQ(instance->entryName(), entryName);
            vst::AEffect* e = instance->rawEffect();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->magic, vst::kEffectMagic);
            EXPECT_EQ(e->uniqueID, v.id);
            EXPECT_EQ(e->numPrograms, 128);
            EXPECT_EQ(e->numParams, 92);
            EXPECT_EQ(e->numInputs, 2);
            EXPECT_EQ(e->numOutputs, 2);
            // 24 is the latency of the live render quality; the render-quality test below checks
            // that the high setting raises it.
            EXPECT_EQ(e->initialDelay, 24);
            EXPECT_EQ(e->version, 1);
            EXPECT_TRUE(e->flags & vst::kFlagHasEditor);
            EXPECT_TRUE(e->flags & vst::kFlagCanReplacing);
            EXPECT_TRUE(e->flags & vst::kFlagProgramChunks);
            // No synth, VU or clip flag is set, so hosts file the plug-in as an effect with
            // category 0.
            EXPECT_FALSE(e->flags & (vst::kFlagIsSynth | vst::kFlagHasVu | vst::kFlagHasClip));
            EXPECT_EQ(dispatch(e, vst::kEffGetPlugCategory), 0);
            EXPECT_EQ(dispatch(e, vst::kEffGetVstVersion), 2300);
            EXPECT_EQ(dispatch(e, vst::kEffGetVendorVersion), 1000);
            EXPECT_EQ(textOf(e, vst::kEffGetEffectName), "Quorvelan");
            EXPECT_EQ(textOf(e, vst::kEffGetProductString), "Quorvelan");
            EXPECT_EQ(textOf(e, vst::kEffGetVendorString), "Marrowby Audio");
            // Closed explicitly so each entry name is tested on its own instance before the next
            // is created.
            instance->close();
        }
    }
}

// The recorder hands hostVersion 0 to the entry point, which then returns no effect record; the
// loader must turn that into a HostError naming the null return. Any other exception type escapes
// the catch and fails the test.
TEST(PluginEntry, HostAnsweringVersionZeroGetsNothing) {
    TestHost host;
    host.version = 0;
    for (const char* entryName : {"VSTPluginMain", "main"}) {
        SCOPED_TRACE(entryName);
        // The host reports an entry point that returned no effect record.
        try {
            host.create(QV_PLUGIN_PATH, entryName);
            ADD_FAILURE() << "an effect was created";
        } catch (const HostError& e) {
            EXPECT_NE(std::string(e.what()).find("entry point returned null"), std::string::npos) << e.what();
        }
    }
}

// The program names of the factory bank's source, slot 0 first, as hosts see them (23 characters).
std::vector<std::string> factoryNamesFromSource() {
    // Only lines beginning with "program " count: substr(8, 23) drops that prefix and keeps at
    // most 23 characters, so "program Init Saw" yields "Init Saw". A missing file yields an empty
    // list, which the size assertion below reports.
    std::ifstream source(QV_FACTORY_PROGRAMS);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(source, line)) {
        if (line.rfind("program ", 0) == 0) names.push_back(line.substr(8, 23));
    }
    return names;
}

TEST_F(HostedPlugin, StartsOnTheFirstFactoryProgram) {
    const std::vector<std::string> expected = factoryNamesFromSource();
    ASSERT_EQ(expected.size(), 128u) << "factory bank source not read";
    EXPECT_EQ(dispatch(effect, vst::kEffGetProgram), 0);
    EXPECT_EQ(textOf(effect, vst::kEffGetProgramName), expected[0]);
    // One buffer serves all 128 queries, so each call must write a terminated name for the
    // comparison to be right.
    char name[64] = {};
    for (int slot = 0; slot < 128; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(dispatch(effect, vst::kEffGetProgramNameIndexed, slot, 0, name), 1);
        EXPECT_EQ(std::string(name), expected[static_cast<std::size_t>(slot)]);
    }
}

TEST_F(HostedPlugin, NamesAndDisplayTexts) {
    struct Case {
        int index;
        float value;
        const char* name;
        const char* display;
    };
    // Each case writes a normalized value and reads back name and display text; the VCAAtt pair
    // shows the display is not linear in the value (0.5 shows 0.100, 1.0 shows 10.000).
    const Case cases[] = {
        {kWave1, 1.0f, "Wave1", "Sine"},
        {kWave2, 1.0f, "Wave2", "Sync Pulse"},
        {kTune1, 0.0f, "Tune1", "-24"},
        {kVCAAtt, 0.5f, "VCAAtt", "0.100"},
        {kVCAAtt, 1.0f, "VCAAtt", "10.000"},
        {kDistDrive, 1.0f, "DistDrive", "11.000"},
        {kTrigMode, 0.2f, "TrigMode", "Leg./Glide"},
        {kLFOPitch2, 0.25f, "LFOPitch2", "0.250"},
        {kDummy9, 0.0f, "-Dummy9", "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effect->setParameter(effect, c.index, c.value);
        EXPECT_EQ(textOf(effect, vst::kEffGetParamName, c.index), c.name);
        EXPECT_EQ(textOf(effect, vst::kEffGetParamDisplay, c.index), c.display);
        EXPECT_EQ(textOf(effect, vst::kEffGetParamLabel, c.index), "");
    }
    // 92 is one past the last parameter: it has an empty name and reads as 0, and the write to
    // 1000 passes as long as nothing crashes.
    EXPECT_EQ(textOf(effect, vst::kEffGetParamName, 92), "");
    EXPECT_EQ(effect->getParameter(effect, 92), 0.0f);
    effect->setParameter(effect, 1000, 1.0f);  // ignored
}

TEST_F(HostedPlugin, ChunksHaveTheDocumentedHeaders) {
    const Bytes program = chunkOf(effect, true);
    // Layout checked: magic, version 0, a record of type 1 and size 24 at 8, then a record of type
    // 2 at 40 (8 + 8 + 24), whose 1104 bytes end at 1152 (40 + 8 + 1104), followed by a zero word,
    // for 1156 in all.
    ASSERT_EQ(program.size(), 1156u);
    EXPECT_EQ(std::memcmp(program.data(), "TEM\0", 4), 0);
    EXPECT_EQ(intAt(program, 4), 0);  // version
    EXPECT_EQ(intAt(program, 8), 1);  // name record
    EXPECT_EQ(intAt(program, 12), 24);
    EXPECT_EQ(intAt(program, 40), 2);  // parameter record
    EXPECT_EQ(intAt(program, 44), 1104);
    EXPECT_EQ(intAt(program, 1152), 0);

    // The program number travels in `value`, not `index`; it becomes the current program that the
    // bank header must record at offset 16.
    dispatch(effect, vst::kEffSetProgram, 0, 3);
    const Bytes bank = chunkOf(effect, false);
    ASSERT_EQ(bank.size(), 152084u);
    EXPECT_EQ(std::memcmp(bank.data(), "RZB\0", 4), 0);
    // The bank stores its own total size, then at 12 the program count, at 16 the current program
    // and at 20 a per-program size of 1188.
    EXPECT_EQ(intAt(bank, 4), 152084);
    EXPECT_EQ(intAt(bank, 12), 128);
    EXPECT_EQ(intAt(bank, 16), 3);
    EXPECT_EQ(intAt(bank, 20), 1188);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[24])), "Init Saw");
}

TEST_F(HostedPlugin, BankRoundTripRestoresEveryProgramAndTheCurrentOne) {
    // Give every program its own values, remember them, save the bank.
    std::vector<float> cutoff(128), reso(128);
    // Program p gets cutoff (p % 17) / 16 and kTune2 (p % 49) / 48, e.g. p = 20 gives 3/16 and
    // 20/48, so neighbouring programs differ. Values are read back rather than reused as written,
    // so any quantizing inside the plug-in does not break exact comparisons.
    for (int p = 0; p < 128; ++p) {
        dispatch(effect, vst::kEffSetProgram, 0, p);
        effect->setParameter(effect, kF1Cutoff, (p % 17) / 16.0f);
        effect->setParameter(effect, kTune2, (p % 49) / 48.0f);
        cutoff[p] = effect->getParameter(effect, kF1Cutoff);
        reso[p] = effect->getParameter(effect, kTune2);
    }
    // The bank is saved with 77 current, so the restore must also bring back the current program,
    // not only the values.
    dispatch(effect, vst::kEffSetProgram, 0, 77);
    const Bytes saved = chunkOf(effect, false);
    // Change everything, move elsewhere, then load the bank back.
    for (int p = 0; p < 128; ++p) {
        dispatch(effect, vst::kEffSetProgram, 0, p);
        effect->setParameter(effect, kF1Cutoff, 0.99f);
        effect->setParameter(effect, kTune2, 0.0f);
    }
    // Moving to 5 before loading shows that the chunk, not leftover state, selects program 77.
    dispatch(effect, vst::kEffSetProgram, 0, 5);
    // SetChunk takes a non-const pointer, so a copy is handed over and `saved` stays intact.
    Bytes copy = saved;
    EXPECT_EQ(dispatch(effect, vst::kEffSetChunk, 0, static_cast<vst::intptr>(copy.size()), copy.data()), 1);
    EXPECT_EQ(dispatch(effect, vst::kEffGetProgram), 77);
    EXPECT_EQ(effect->getParameter(effect, kF1Cutoff), cutoff[77]);
    for (int p = 0; p < 128; ++p) {
        dispatch(effect, vst::kEffSetProgram, 0, p);
        ASSERT_EQ(effect->getParameter(effect, kF1Cutoff), cutoff[p]) << p;
        ASSERT_EQ(effect->getParameter(effect, kTune2), reso[p]) << p;
    }
}

TEST_F(HostedPlugin, ProgramChangeInsideAnEventListSwitchesAtOnce) {
    vst::VstMidiEvent events[3] = {};
    const unsigned char bytes[3][3] = {{0x90, 60, 100}, {0xC3, 5, 0}, {0x90, 64, 100}};
    // The list is allocated as the VstEvents header plus room for three event pointers, however
    // many entries the declared struct itself holds.
    std::vector<char> storage(sizeof(vst::VstEvents) + 3 * sizeof(vst::VstEvent*));
    auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
    list->numEvents = 3;
    for (int i = 0; i < 3; ++i) {
        events[i].type = vst::kEventMidi;
        events[i].byteSize = sizeof(vst::VstMidiEvent);
        // Offsets 0, 10 and 20 put the program change (status 0xC3, program 5) between two
        // note-ons.
        events[i].deltaFrames = 10 * i;
        std::memcpy(events[i].midiData, bytes[i], 3);
        list->events[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
    }
    const int updatesBefore = host.count(vst::kHostUpdateDisplay);
    EXPECT_EQ(dispatch(effect, vst::kEffProcessEvents, 0, 0, list), 1);
    // Already switched, before any block of this list is rendered.
    EXPECT_EQ(dispatch(effect, vst::kEffGetProgram), 5);
    EXPECT_EQ(host.count(vst::kHostUpdateDisplay), updatesBefore + 1);
    dispatch(effect, vst::kEffMainsChanged, 0, 1);
    // Outputs are pre-filled with 1.0, so a 0 in the first sample shows that processReplacing
    // overwrote them after resume; inputs are passed as null.
    std::vector<float> l(64, 1.0f), r(64, 1.0f);
    float* out[2] = {l.data(), r.data()};
    effect->processReplacing(effect, nullptr, out, 64);
    EXPECT_EQ(l[0], 0.0f);  // rendered (silence until the engine is in)
}

TEST_F(HostedPlugin, CapabilitiesAndOutputPins) {
    struct Case {
        const char* query;
        vst::intptr answer;
    };
    const Case cases[] = {
        {"receiveVstEvents", 1},   {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", -1},
        {"receiveVstEventsX", -1}, {"sendVstEvents", -1},      {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Only the two event capabilities answer 1; unknown names, including the empty string,
        // answer -1.
        EXPECT_EQ(dispatch(effect, vst::kEffCanDo, 0, 0, const_cast<char*>(c.query)), c.answer);
    }
    for (int pin = 0; pin < 3; ++pin) {
        SCOPED_TRACE(pin);
        vst::VstPinProperties props{};
        const vst::intptr answer = dispatch(effect, vst::kEffGetOutputProperties, pin, 0, &props);
        // Two stereo output pins labelled "Quorvelan 1" and "Quorvelan 2" with flags 3; pin 2 and
        // any input pin are refused with 0.
        if (pin < 2) {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(std::string(props.label), "Quorvelan " + std::to_string(pin + 1));
            EXPECT_EQ(props.flags, 3);
        } else {
            EXPECT_EQ(answer, 0);
        }
    }
    vst::VstPinProperties in{};
    EXPECT_EQ(dispatch(effect, vst::kEffGetInputProperties, 0, 0, &in), 0);
}

// The render-quality call switches only while suspended, and each switch reports its delay.
TEST_F(HostedPlugin, RenderQualityCallSwitchesOnlyWhileSuspended) {
    // Every query and switch goes through the vendor-specific opcode with kRenderQualityCall as
    // index and the mode (or kQualityAsk) as value.
    const auto quality = [&](vst::intptr value) {
        return dispatch(effect, vst::kEffVendorSpecific, kRenderQualityCall, value);
    };
    EXPECT_EQ(quality(kQualityAsk), kQualityLive);  // what hosts that never ask get
    EXPECT_EQ(effect->initialDelay, 24);
    // Another vendor's index and values we do not define are not understood.
    EXPECT_EQ(dispatch(effect, vst::kEffVendorSpecific, vst::fourCc('N', 'v', 'E', 'f'), kQualityHigh), 0);
    // Values outside the defined modes answer 0 and must not notify the host of an I/O change.
    EXPECT_EQ(quality(3), 0);
    EXPECT_EQ(quality(-1), 0);
    EXPECT_EQ(host.count(vst::kHostIoChanged), 0);

    // Before the first resume the plug-in counts as suspended.
    EXPECT_EQ(quality(kQualityHigh), 1);
    EXPECT_EQ(quality(kQualityAsk), kQualityHigh);
    const std::int32_t highDelay = effect->initialDelay;
    EXPECT_EQ(highDelay, 24 + 19);  // 49 doubled-rate samples against the live filter's 10.5
    EXPECT_EQ(host.count(vst::kHostIoChanged), 1);
    EXPECT_EQ(quality(kQualityHigh), 1);  // already there: nothing changes, nothing reported
    EXPECT_EQ(host.count(vst::kHostIoChanged), 1);

    // Once resumed, a switch answers 0 and leaves mode and delay untouched; suspending again
    // allows the switch back, restoring 24 with a second notification.
    dispatch(effect, vst::kEffMainsChanged, 0, 1);
    EXPECT_EQ(quality(kQualityLive), 0);
    EXPECT_EQ(quality(kQualityAsk), kQualityHigh);
    EXPECT_EQ(effect->initialDelay, highDelay);

    dispatch(effect, vst::kEffMainsChanged, 0, 0);
    EXPECT_EQ(quality(kQualityLive), 1);
    EXPECT_EQ(quality(kQualityAsk), kQualityLive);
    EXPECT_EQ(effect->initialDelay, 24);
    EXPECT_EQ(host.count(vst::kHostIoChanged), 2);
}

// The editor path, reached as the panel will: a write to a parameter's ValuePort.
TEST_F(HostedPlugin, EditorWriteReachesTheHostExactlyOnce) {
    // Reaches the plug-in object through the chain the effect record holds: `object` as
    // AudioEffect, then InstrumentEffect, whose instrument is viewed as PluginBase.
    auto* plugin = static_cast<PluginBase*>(
        &static_cast<InstrumentEffect*>(static_cast<AudioEffect*>(effect->object))->getInstrument());
    ParameterBinding* binding = plugin->getParameterSet()->binding(kF1Reso);
    ASSERT_NE(binding, nullptr);
    const int before = host.count(vst::kHostAutomate);
    // A write through the binding's port must produce exactly one kHostAutomate carrying the
    // parameter index and value, and the parameter must read back that value.
    binding->valuePort().setValue(0.375f);
    ASSERT_EQ(host.count(vst::kHostAutomate), before + 1);
    EXPECT_EQ(host.calls.back().index, kF1Reso);
    EXPECT_EQ(host.calls.back().opt, 0.375f);
    EXPECT_EQ(effect->getParameter(effect, kF1Reso), 0.375f);
    // A host write is not echoed back as automation.
    effect->setParameter(effect, kF1Reso, 0.5f);
    EXPECT_EQ(host.count(vst::kHostAutomate), before + 1);
}

// Instances side by side in one process: every call reaches the host of the instance that made
// it, also those made inside the entry point, before the host has the effect record.
TEST(PluginEntry, EachInstanceCallsItsOwnHost) {
    TestHost firstHost, secondHost;
    std::unique_ptr<PluginHost> first, second;
    ASSERT_NO_THROW(first = firstHost.create(QV_PLUGIN_PATH));
    ASSERT_NO_THROW(second = secondHost.create(QV_PLUGIN_PATH));
    // kHostVersion is asked during creation, so each recorder seeing it shows that entry-point
    // calls reach the right host.
    EXPECT_GE(firstHost.count(vst::kHostVersion), 1);
    EXPECT_GE(secondHost.count(vst::kHostVersion), 1);
    const auto editorWrite = [](PluginHost& host, float value) {
        vst::AEffect* e = host.rawEffect();
        auto* plugin = static_cast<PluginBase*>(
            &static_cast<InstrumentEffect*>(static_cast<AudioEffect*>(e->object))->getInstrument());
        plugin->getParameterSet()->binding(kF1Reso)->valuePort().setValue(value);
    };
    // Writing on the second instance first, then the first, shows that each automation call lands
    // only with its own recorder.
    editorWrite(*second, 0.25f);
    EXPECT_EQ(firstHost.count(vst::kHostAutomate), 0);
    ASSERT_EQ(secondHost.count(vst::kHostAutomate), 1);
    EXPECT_EQ(secondHost.calls.back().opt, 0.25f);
    editorWrite(*first, 0.75f);
    ASSERT_EQ(firstHost.count(vst::kHostAutomate), 1);
    EXPECT_EQ(firstHost.calls.back().opt, 0.75f);
    EXPECT_EQ(secondHost.count(vst::kHostAutomate), 1);
}

TEST(PluginExports, OnlyTheTwoEntryPoints) {
    for (const char* path : {QV_PLUGIN_PATH, QV_PLUGIN_K4Z9_PATH}) {
        SCOPED_TRACE(path);
        // nm -D --defined-only lists the library's defined dynamic symbols, one "address type
        // name" line each.
        const std::string command = std::string("nm -D --defined-only '") + path + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::set<std::string> names;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            char address[64], kind[8], name[400];
            // Field widths keep each token inside its buffer; lines without three fields are
            // skipped.
            if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3) names.insert(name);
        }
        // Skipped only when nm failed and nothing was read; a failing run that still listed
        // symbols is judged.
        if (pclose(pipe) != 0 && names.empty()) QV_SKIP_WITHOUT_TOOL("nm (Debian package binutils) is not available");
        // The defined dynamic symbols must be exactly the two entry points, nothing more or less.
        EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
    }
}
