// tests/clap/ClapPluginTest.cpp: the CLAP build as a host first meets it: the entry record, the
// factory and descriptor, every extension and its answers, the ports, activation at the rates
// and block lengths hosts use, and the host calls it makes on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClapTimeline.h"
#include "TimelineHost.h"
#include "host/ClapHost.h"
#include "host/HostError.h"
#include "host/PluginHost.h"
#include "host/SharedLibrary.h"
#include "frame/SynthParameterSet.h"
#include "plugin/RenderQualityCall.h"

namespace {

// The descriptor must pass the host's own descriptor check (an empty problem string), be the
// factory's only entry, and carry the VST 2 build's effect name and vendor string.
TEST(ClapPlugin, DescriptorNamesAStereoSynthesizerAsTheVst2BuildDoes) {
    ClapHost clap(QV_CLAP_PATH);
    PluginHost vst(QV_PLUGIN_PATH);
    const clap::PluginDescriptor& d = clap.descriptor();
    EXPECT_EQ(ClapHost::descriptorProblem(&d), "");
    EXPECT_EQ(clap.factory().getPluginCount(&clap.factory()), 1u);
    // Index 1 is past the single entry, so the factory returns null for it.
    EXPECT_EQ(clap.factory().getPluginDescriptor(&clap.factory(), 1), nullptr);
    // The entry answers null for a preset-discovery factory: the build offers none.
    EXPECT_EQ(clap.entry().getFactory("clap.preset-discovery-factory/2"), nullptr);
    for (const char* feature : {"instrument", "synthesizer", "stereo"})
        EXPECT_TRUE(clap.hasFeature(feature)) << feature;
    EXPECT_FALSE(clap.hasFeature("audio-effect"));
    EXPECT_EQ(std::string(d.name), vst.effectName());
    EXPECT_EQ(std::string(d.vendor), vst.vendorString());
    // Only the major number of the CLAP version is pinned.
    EXPECT_EQ(d.clapVersion.major, 1u);
}

// Hand-built descriptors go through the static check; usable is true exactly when
// descriptorProblem returns an empty string, so each row pins one rejection: a blank or
// single-label id, an empty label between dots, a space in the id, an empty name, or a feature
// list that is null or holds only its terminator.
TEST(ClapPlugin, DescriptorCheckRejectsWhatHostsRefuse) {
    // Both feature arrays are null-terminated; noFeatures holds nothing before the terminator.
    const char* const features[] = {"instrument", nullptr};
    const char* const noFeatures[] = {nullptr};
    struct Case {
        const char* what;
        const char* id;
        const char* name;
        const char* const* features;
        bool usable;
    };
    const Case cases[] = {
        {"reverse-domain id", "com.example.synth", "Synth", features, true},
        {"blank id", " ", "Synth", features, false},
        {"id of one label", "synth", "Synth", features, false},
        {"id with an empty label", "com..synth", "Synth", features, false},
        {"id with a space", "com.example.my synth", "Synth", features, false},
        {"blank name", "com.example.synth", "", features, false},
        {"no feature list", "com.example.synth", "Synth", nullptr, false},
        {"empty feature list", "com.example.synth", "Synth", noFeatures, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Value-initialised, so every field not set below stays null or zero and only version, id,
        // name and features vary between rows.
        clap::PluginDescriptor d{};
        d.clapVersion = clap::kVersion;
        d.id = c.id;
        d.name = c.name;
        d.features = c.features;
        // The problem text is streamed on failure so a wrong verdict shows which rule fired.
        EXPECT_EQ(ClapHost::descriptorProblem(&d).empty(), c.usable) << ClapHost::descriptorProblem(&d);
    }
}

// Hosts (and wrappers loading the same file) may init the entry more than once; each init is
// answered, and an instance made after a second init and its deinit still works.
TEST(ClapPlugin, EntryInitCountsAndAnswersEveryCall) {
    // The file is loaded directly, without ClapHost, so clap_entry's init and deinit can be called
    // by hand.
    SharedLibrary library;
    std::string error;
    ASSERT_TRUE(library.open(QV_CLAP_PATH, error)) << error;
    const auto* entry = static_cast<const clap::PluginEntry*>(library.symbol("clap_entry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->init(QV_CLAP_PATH));
    EXPECT_TRUE(entry->init(QV_CLAP_PATH));
    // Two inits and one deinit leave one init outstanding, and the factory lookups below must
    // still succeed.
    entry->deinit();
    EXPECT_NE(entry->getFactory(clap::kPluginFactoryId), nullptr);
    EXPECT_EQ(entry->getFactory("clap.unknown-factory"), nullptr);
    EXPECT_EQ(entry->getFactory(nullptr), nullptr);
    const auto* factory = static_cast<const clap::PluginFactory*>(entry->getFactory(clap::kPluginFactoryId));
    // With a null host pointer createPlugin must refuse, even given the valid id of descriptor 0.
    EXPECT_EQ(factory->createPlugin(factory, nullptr, factory->getPluginDescriptor(factory, 0)->id), nullptr);
    {
        // ClapHost adds a third init and its own deinit; activation working here shows the nested
        // count holds.
        ClapHost clap(QV_CLAP_PATH);  // its own init and deinit on top
        EXPECT_TRUE(clap.activate(48000.0, 1, 256));
    }
    // Balances the init still outstanding from the two at the start.
    entry->deinit();
}

// The first list holds the ten extensions answered; the second holds ids that must give null,
// including host-side ones such as thread-check and log, an empty id and a draft params id, and a
// null id must give null too.
TEST(ClapPlugin, AnswersEveryExtensionItImplementsAndNoOther) {
    ClapHost clap(QV_CLAP_PATH);
    for (const char* id :
         {clap::kExtAudioPorts, clap::kExtNotePorts, clap::kExtParams, clap::kExtState, clap::kExtLatency,
          clap::kExtTail, clap::kExtRender, clap::kExtGui, clap::kExtTimerSupport, clap::kExtVoiceInfo}) {
        EXPECT_NE(clap.extension(id), nullptr) << id;
    }
    for (const char* id :
         {clap::kExtThreadCheck, clap::kExtLog, "clap.posix-fd-support", "clap.note-name", "", "clap.params.draft"})
        EXPECT_EQ(clap.extension(id), nullptr) << id;
    EXPECT_EQ(clap.raw()->getExtension(clap.raw(), nullptr), nullptr);
    EXPECT_FALSE(clap.render()->hasHardRealtimeRequirement(clap.raw()));
}

TEST(ClapPlugin, PortsAreOneStereoOutputAnOptionalStereoInputAndOneNoteInput) {
    ClapHost clap(QV_CLAP_PATH);
    const clap::PluginAudioPorts* audio = clap.audioPorts();
    ASSERT_NE(audio, nullptr);
    // count and get take an is-input flag: true asks about inputs, false about outputs.
    ASSERT_EQ(audio->count(clap.raw(), false), 1u);
    ASSERT_EQ(audio->count(clap.raw(), true), 1u);
    clap::AudioPortInfo out{}, in{};
    ASSERT_TRUE(audio->get(clap.raw(), 0, false, &out));
    ASSERT_TRUE(audio->get(clap.raw(), 0, true, &in));
    // Index 1 is past the single output port, so get fails.
    EXPECT_FALSE(audio->get(clap.raw(), 1, false, &out));
    EXPECT_EQ(out.channelCount, 2u);
    EXPECT_STREQ(out.portType, "stereo");
    EXPECT_TRUE(out.flags & clap::kAudioPortIsMain);
    EXPECT_EQ(in.channelCount, 2u);
    EXPECT_STREQ(in.portType, "stereo");
    EXPECT_FALSE(in.flags & clap::kAudioPortIsMain) << "an unconnected side input must not stop the instrument";
    // kInvalidId here means the output is paired with no input for in-place processing.
    EXPECT_EQ(out.inPlacePair, clap::kInvalidId);

    const clap::PluginNotePorts* notes = clap.notePorts();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->count(clap.raw(), true), 1u);
    EXPECT_EQ(notes->count(clap.raw(), false), 0u);
    clap::NotePortInfo port{};
    ASSERT_TRUE(notes->get(clap.raw(), 0, true, &port));
    // The note input takes CLAP note events and MIDI, preferring CLAP.
    EXPECT_EQ(port.supportedDialects, clap::kNoteDialectClap | clap::kNoteDialectMidi);
    EXPECT_EQ(port.preferredDialect, clap::kNoteDialectClap);
    // There is no note output port, so get on outputs fails even at index 0.
    EXPECT_FALSE(notes->get(clap.raw(), 0, false, &port));
}

// Largest absolute sample over both channels; right is read at every index of left, so both must
// have the same length.
float peakOf(const StereoAudio& a) {
    float peak = 0.0f;
    for (std::size_t i = 0; i < a.left.size(); ++i)
        peak = std::max({peak, std::fabs(a.left[i]), std::fabs(a.right[i])});
    return peak;
}

// True when no sample in either channel is NaN or infinite.
bool finite(const StereoAudio& a) {
    for (std::size_t i = 0; i < a.left.size(); ++i)
        if (!std::isfinite(a.left[i]) || !std::isfinite(a.right[i])) return false;
    return true;
}

// Every rate and announced block length hosts use: the instrument plays, at the VST 2 build's
// latency for that rate and path, and a second activation at another rate works as well.
TEST(ClapPlugin, ActivatesAndPlaysAtEveryRateAndBlockLength) {
    // maxBlock is announced at activation, while blocks are the lengths actually processed, which
    // may be shorter, as 1 and 17 under 64; offline selects the render mode.
    struct Case {
        double rateHz;
        std::uint32_t maxBlock;
        std::vector<int> blocks;
        bool offline;
    };
    const Case cases[] = {
        {44100.0, 512, {512}, false},  {48000.0, 64, {64, 1, 17}, false}, {96000.0, 4096, {4096, 333}, false},
        {22050.0, 1, {1}, false},      {192000.0, 256, {256}, false},     {44100.0, 512, {512, 100}, true},
        {88200.0, 2048, {2048}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rateHz) + " Hz, " + std::to_string(c.maxBlock) + (c.offline ? ", offline" : ""));
        ClapTimeline clap(c.rateHz, c.maxBlock, c.offline);
        ASSERT_TRUE(clap.loaded());
        // The VST 2 reference runs at high quality for offline cases and live quality otherwise,
        // the path the CLAP render mode is expected to match.
        TimelineHost vst(static_cast<float>(c.rateHz), static_cast<int>(c.maxBlock),
                         c.offline ? kQualityHigh : kQualityLive);
        ASSERT_TRUE(vst.loaded());
        EXPECT_EQ(clap.clap().latency()->get(clap.clap().raw()),
                  static_cast<std::uint32_t>(vst.aeffect()->initialDelay));
        // Note 57 sounds from frame 3 to 4000 within 6000 rendered frames; a peak above 0.05 shows
        // it played.
        clap.noteOn(3, 57);
        clap.noteOff(4000, 57);
        const StereoAudio audio = clap.render(6000, c.blocks);
        EXPECT_TRUE(finite(audio));
        EXPECT_GT(peakOf(audio), 0.05f);
    }
    // Deactivated and activated again at another rate, in one instance.
    ClapHost clap(QV_CLAP_PATH);
    // One instance is activated, started and deactivated at three rates in turn.
    for (double rate : {44100.0, 96000.0, 32000.0}) {
        ASSERT_TRUE(clap.activate(rate, 32, 1024)) << rate;
        ASSERT_TRUE(clap.startProcessing());
        clap.deactivate();
    }
}

// The offline path is chosen with the render extension before activation, or while active with
// a restart the plug-in asks the host for; its latency is the VST 2 build's high-quality one.
TEST(ClapPlugin, RenderModeSelectsThePathAcrossActivations) {
    // The two VST 2 references give the live and high-quality latencies; they must differ or the
    // checks below could not tell the paths apart.
    TimelineHost live(44100.0f, 512, kQualityLive), high(44100.0f, 512, kQualityHigh);
    ASSERT_TRUE(live.loaded() && high.loaded());
    const auto liveLatency = static_cast<std::uint32_t>(live.aeffect()->initialDelay);
    const auto highLatency = static_cast<std::uint32_t>(high.aeffect()->initialDelay);
    ASSERT_NE(liveLatency, highLatency);

    ClapHost clap(QV_CLAP_PATH);
    ASSERT_TRUE(clap.activate(44100.0, 1, 512));
    EXPECT_EQ(clap.latency()->get(clap.raw()), liveLatency);
    // Switching to offline while active is accepted but only requests a restart; latency stays
    // live until the next activation.
    EXPECT_TRUE(clap.render()->set(clap.raw(), clap::CLAP_RENDER_OFFLINE));
    EXPECT_EQ(clap.calls().requestRestart, 1);
    EXPECT_EQ(clap.latency()->get(clap.raw()), liveLatency) << "latency changes only across activations";
    clap.deactivate();
    // Latency reports so far; the reactivation must add exactly one as latency moves to the
    // high-quality value.
    const int latencyReports = clap.calls().latencyChanged;
    ASSERT_TRUE(clap.activate(44100.0, 1, 512));
    EXPECT_EQ(clap.latency()->get(clap.raw()), highLatency);
    EXPECT_EQ(clap.calls().latencyChanged, latencyReports + 1);
    clap.deactivate();
    EXPECT_TRUE(clap.render()->set(clap.raw(), clap::CLAP_RENDER_REALTIME));
    // 7 is no render mode, so set refuses it.
    EXPECT_FALSE(clap.render()->set(clap.raw(), 7));
    ASSERT_TRUE(clap.activate(44100.0, 1, 512));
    EXPECT_EQ(clap.latency()->get(clap.raw()), liveLatency);
    // Switching back to realtime while inactive asks for no restart, so the count stays at the one
    // from the active switch.
    EXPECT_EQ(clap.calls().requestRestart, 1);
}

TEST(ClapPlugin, VoiceInfoReportsTheVoicesSetting) {
    ClapHost clap(QV_CLAP_PATH);
    ASSERT_TRUE(clap.activate(44100.0, 1, 512));
    clap::VoiceInfo info{};
    ASSERT_TRUE(clap.voiceInfo()->get(clap.raw(), &info));
    // Capacity stays at 12 whatever the Voices setting; voiceCount follows the setting.
    EXPECT_EQ(info.voiceCapacity, 12u);
    EXPECT_GE(info.voiceCount, 1u);
    EXPECT_LE(info.voiceCount, 12u);
    // Voices is a list of 1, 2, 6 and 12: its plain value is the step.
    ClapEventList in;
    ClapEventCapture out;
    // Each pair maps a step to its voice count, e.g. plain value 2 selects the third entry and
    // reports 6 voices.
    for (const auto& [step, voices] : std::vector<std::pair<double, std::uint32_t>>{{0, 1}, {1, 2}, {2, 6}, {3, 12}}) {
        // Cleared each round so only the one new value event is flushed.
        in.clear();
        in.paramValue(0, kVoices, step);
        clap.flush(in, out);
        ASSERT_TRUE(clap.voiceInfo()->get(clap.raw(), &info));
        EXPECT_EQ(info.voiceCount, voices) << "step " << step;
    }
    // A null info pointer is refused.
    EXPECT_EQ(clap.voiceInfo()->get(clap.raw(), nullptr), false);
}

TEST(ClapPlugin, TailEndsWithTheNotes) {
    ClapHost clap(QV_CLAP_PATH);
    ASSERT_TRUE(clap.activate(44100.0, 1, 512));
    // Any finite tail, below kTailInfinite, passes; the exact length is not pinned.
    EXPECT_LT(clap.tail()->get(clap.raw()), clap::kTailInfinite);
}

}  // namespace
