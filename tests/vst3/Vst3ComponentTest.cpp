// tests/vst3/Vst3ComponentTest.cpp: the VST 3 component around a recording instrument, driven
// through its interfaces as hosts drive it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "frame/vst3/Vst3Component.h"
#include "frame/vst3/Vst3ParameterMap.h"
#include "host/Vst3ComponentHandler.h"
#include "host/Vst3EventList.h"
#include "host/Vst3Host.h"
#include "host/Vst3HostContext.h"
#include "host/Vst3MemoryStream.h"
#include "host/Vst3ParameterChanges.h"
#include "host/Vst3PlugFrame.h"
#include "FakeInstrument.h"

using namespace vst3;

namespace {
// Set by makeFake on each creation, so after Vst3Component::create it points at the fake that
// component wraps. Each new fixture replaces it.
FakeInstrument* made = nullptr;
Instrument* makeFake(InstrumentHost* host, void**) {
    return made = new FakeInstrument(host);
}

// MIDI controllers appear as parameters whose id is kMidiBase plus the controller number.
constexpr ParamID kBend = Vst3ParameterMap::kMidiBase + kPitchBend;
constexpr ParamID kWheel = Vst3ParameterMap::kMidiBase + kCtrlModWheel;
constexpr ParamID kProgram = Vst3ParameterMap::kProgramId;

class Vst3ComponentFixture : public ::testing::Test {
public:
    void SetUp() override {
        Vst3Component* object = Vst3Component::create(&makeFake, nullptr);
        ASSERT_NE(object, nullptr);
        fake = made;
        void* obj = nullptr;
        // The interface from queryInterface carries its own reference, so the one from create is
        // released and component owns what is left.
        ASSERT_EQ(object->queryInterface(IComponent::iid.data(), &obj), kResultOk);
        object->release();
        component = static_cast<IComponent*>(obj);
        ASSERT_EQ(component->initialize(&context), kResultOk);
        // Processor and controller are the same object asked for other interfaces. Each holds a
        // reference that TearDown releases.
        processor = ask<IAudioProcessor>();
        controller = ask<IEditController>();
        ASSERT_TRUE(processor && controller);
        controller->setComponentHandler(&handler);
    }
    void TearDown() override {
        // SetUp may have stopped at an assertion before component was set; nothing is released
        // then.
        if (!component) return;
        // The handler is detached and the interfaces are released before terminate and the
        // component's last release.
        controller->setComponentHandler(nullptr);
        controller->release();
        processor->release();
        component->terminate();
        component->release();
    }
    template <class I>
    I* ask() {
        void* obj = nullptr;
        return component->queryInterface(I::iid.data(), &obj) == kResultOk ? static_cast<I*>(obj) : nullptr;
    }
    void start(double rate = 48000.0, int block = 256, int mode = kRealtime) {
        // The fields are process mode, sample size, largest block and sample rate.
        ProcessSetup setup{mode, kSample32, block, rate};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        // Activation comes before setProcessing, the order hosts use.
        component->setActive(1);
        processor->setProcessing(1);
    }
    // One block into left/right (resized to frames and filled with a marker first).
    tresult run(int frames, int outputChannels = 2, bool withOutputs = true) {
        // 99 marks every sample, so a test can tell an untouched buffer from a written one.
        left.assign(static_cast<size_t>(frames), 99.0f);
        right.assign(static_cast<size_t>(frames), 99.0f);
        float* channels[2] = {left.data(), right.data()};
        AudioBusBuffers out{};
        out.numChannels = outputChannels;
        out.channelBuffers32 = channels;
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        // Without outputs, the block has no output bus at all.
        data.numOutputs = withOutputs ? 1 : 0;
        data.outputs = withOutputs ? &out : nullptr;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        const tresult result = processor->process(data);
        // Both lists are emptied after each block, so the next run starts with no events or
        // changes.
        events.clear();
        changes.clear();
        return result;
    }

    Vst3PlugFrame frame;
    Vst3HostContext context{&frame};
    Vst3ComponentHandler handler;
    FakeInstrument* fake = nullptr;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    Vst3EventList events;
    Vst3ParameterChanges changes;
    std::vector<float> left, right;
};
}  // namespace

// Compares the raw 16 bytes of two interface ids against fixed tables, and checks the value of
// kNoInterface.
TEST(Vst3Abi, IdentifiersAreTheWordsInBigEndianOrderOnLinux) {
    const unsigned char component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                         0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    const unsigned char unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(IComponent::iid.bytes, component, 16), 0);
    EXPECT_EQ(std::memcmp(FUnknown::iid.bytes, unknown, 16), 0);
    EXPECT_EQ(kNoInterface, -1);
}

TEST_F(Vst3ComponentFixture, AnswersTheInterfacesItOffersAndRefusesOthers) {
    struct Case {
        const char* name;
        Uid iid;
        bool offered;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, true},
        {"IPluginBase", IPluginBase::iid, true},
        {"IComponent", IComponent::iid, true},
        {"IAudioProcessor", IAudioProcessor::iid, true},
        {"IEditController", IEditController::iid, true},
        {"IMidiMapping", IMidiMapping::iid, true},
        {"IUnitInfo", IUnitInfo::iid, true},
        {"IProcessContextRequirements", IProcessContextRequirements::iid, true},
        {"IConnectionPoint (one object: nothing to connect)", IConnectionPoint::iid, false},
        {"IPlugView (the view is its own object)", IPlugView::iid, false},
        {"made-up id", makeUid(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The out pointer starts non-null, so a refusal is seen to clear it.
        void* obj = reinterpret_cast<void*>(1);
        const tresult result = component->queryInterface(c.iid.data(), &obj);
        EXPECT_EQ(result, c.offered ? kResultOk : kNoInterface);
        EXPECT_EQ(obj != nullptr, c.offered);
        // Each granted interface holds a reference and is released.
        if (obj) static_cast<FUnknown*>(obj)->release();
    }
    // A null out pointer is an invalid argument, while a null id is simply not an interface.
    EXPECT_EQ(component->queryInterface(IComponent::iid.data(), nullptr), kInvalidArgument);
    EXPECT_EQ(component->queryInterface(nullptr, reinterpret_cast<void**>(&fake)), kNoInterface);
    // The controller is found on the component, so there is no class of its own.
    TUID id;
    EXPECT_EQ(component->getControllerClassId(id), kResultFalse);
}

TEST_F(Vst3ComponentFixture, BusesAreStereoOutStereoAuxInOffByDefaultAndOneEventInput) {
    struct Case {
        MediaType type;
        BusDirection dir;
        int count;
        int channels;
        BusType busType;
        uint32 flags;
    };
    // The event input offers 16 channels. There is no event output, so index 0 there is already
    // out of range.
    const Case cases[] = {
        {kAudio, kOutput, 1, 2, kMain, kDefaultActive},
        {kAudio, kInput, 1, 2, kAux, 0},
        {kEvent, kInput, 1, 16, kMain, kDefaultActive},
        {kEvent, kOutput, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " direction " << c.dir);
        ASSERT_EQ(component->getBusCount(c.type, c.dir), c.count);
        BusInfo bus{};
        if (c.count == 0) {
            EXPECT_EQ(component->getBusInfo(c.type, c.dir, 0, &bus), kInvalidArgument);
            continue;
        }
        ASSERT_EQ(component->getBusInfo(c.type, c.dir, 0, &bus), kResultOk);
        EXPECT_EQ(bus.channelCount, c.channels);
        EXPECT_EQ(bus.busType, c.busType);
        EXPECT_EQ(bus.flags, c.flags);
        // Index 1 is past the single bus, and a null info pointer is refused.
        EXPECT_EQ(component->getBusInfo(c.type, c.dir, 1, &bus), kInvalidArgument);
        EXPECT_EQ(component->getBusInfo(c.type, c.dir, 0, nullptr), kInvalidArgument);
    }
    SpeakerArrangement stereo = speaker::kStereo, mono = speaker::kMono;
    // A stereo output is accepted with a stereo input or with none. A mono or missing output
    // arrangement is refused.
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, nullptr, 1), kResultFalse);
}

TEST_F(Vst3ComponentFixture, ExternalInputReachesTheInstrumentOnlyWhileItsBusIsActive) {
    start();
    std::vector<float> inL(64, 0.25f), inR(64, 0.5f);
    float* in[2] = {inL.data(), inR.data()};
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "bus on" : "bus off");
        // Toggles the aux input. The same buffers are passed both times, so only the bus state
        // decides what reaches the fake.
        component->activateBus(kAudio, kInput, 0, active ? 1 : 0);
        left.assign(64, 0.0f);
        right.assign(64, 0.0f);
        float* out[2] = {left.data(), right.data()};
        // The braces fill the channel count, the silence flags and the channel buffer pointer.
        AudioBusBuffers inBus{2, 0, {in}}, outBus{2, 0, {out}};
        ProcessData data{};
        data.numSamples = 64;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        ASSERT_EQ(processor->process(data), kResultOk);
        EXPECT_EQ(right[10], active ? 0.25f : -1.0f);  // the fake copies the input's left channel
    }
}

// Events and queue points reach the instrument at their own frames, translated.
TEST_F(Vst3ComponentFixture, EventsAndQueuesArriveInFrameOrderTranslated) {
    start();
    // Program 1 is current. In the program case, the point at 1/3 (step 1 of 0..3) is therefore
    // the current program, and only 3/3 becomes a change to 3.
    fake->program = 1;
    struct Expect {
        std::int64_t frame;
        InstrumentEventType type;
        int number;  // key, parameter, controller or program
        int value;   // velocity, bend, controller value; parameter value x 1000
    };
    struct Case {
        const char* name;
        std::function<void(Vst3EventList&, Vst3ParameterChanges&)> fill;
        std::vector<Expect> expected;
    };
    using T = InstrumentEventType;
    const Case cases[] = {
        {"a change at a note's frame comes first",
         [](Vst3EventList& e, Vst3ParameterChanges& c) {
             // Velocity 100/127 comes back as key velocity 100.
             e.addNote(10, 0, 60, 100.0f / 127.0f, true);
             c.addPoint(0, 10, 0.25);
         },
         {{10, T::ParameterChange, 0, 250}, {10, T::NoteOn, 60, 100}}},
        {"queue points at their frames, notes between",
         [](Vst3EventList& e, Vst3ParameterChanges& c) {
             // Two points on one queue arrive as two changes at their own offsets, with the notes
             // between them ordered by frame.
             c.addPoint(1, 0, 0.0);
             c.addPoint(1, 200, 1.0);
             e.addNote(100, 3, 64, 1.0f, true);
             e.addNote(150, 3, 64, 0.0f, false);
         },
         {{0, T::ParameterChange, 1, 0},
          {100, T::NoteOn, 64, 127},
          {150, T::NoteOff, 64, 0},
          {200, T::ParameterChange, 1, 1000}}},
        {"bend centre, ends; wheel full; sustain down",
         [](Vst3EventList&, Vst3ParameterChanges& c) {
             // Bend 0.5 is centre 0, 0.0 is -8192 and 1.0 is 8191. Aftertouch 0.5 becomes channel
             // pressure 64.
             c.addPoint(kBend, 0, 0.5);
             c.addPoint(kBend, 1, 0.0);
             c.addPoint(kBend, 2, 1.0);
             c.addPoint(kWheel, 3, 1.0);
             c.addPoint(Vst3ParameterMap::kMidiBase + kCtrlSustainOnOff, 4, 1.0);
             c.addPoint(Vst3ParameterMap::kMidiBase + kAfterTouch, 5, 0.5);
         },
         {{0, T::PitchBend, 0, 0},
          {1, T::PitchBend, 0, -8192},
          {2, T::PitchBend, 0, 8191},
          {3, T::Controller, 1, 127},
          {4, T::Controller, 64, 127},
          {5, T::ChannelPressure, 0, 64}}},
        {"the program parameter: another program changes, the current one does not",
         [](Vst3EventList&, Vst3ParameterChanges& c) {
             // The point at 1/3 is the current program and is dropped. The point at 3/3 loads
             // program 3 at frame 5.
             c.addPoint(kProgram, 0, 1.0 / 3.0);
             c.addPoint(kProgram, 5, 3.0 / 3.0);
         },
         {{5, T::ProgramChange, 3, 0}}},
        {"offsets past the block end at its last frame; one before the last is kept in order",
         [](Vst3EventList& e, Vst3ParameterChanges&) {
             // The note at 300 is past the 256-frame block and lands on frame 255. The note at 20,
             // listed after it, also lands at 255, so list order is kept.
             e.addNote(300, 0, 61, 0.5f, true);
             e.addNote(20, 0, 62, 0.5f, true);
         },
         {{255, T::NoteOn, 61, 64}, {255, T::NoteOn, 62, 64}}},
        {"a soft note stays a note; pitches outside MIDI and unknown ids are dropped",
         [](Vst3EventList& e, Vst3ParameterChanges& c) {
             // 0.001 x 127 would round to velocity 0, yet the expected note-on has velocity 1.
             e.addNote(0, 0, 60, 0.001f, true);
             // Key 128 is outside MIDI's 0..127 and is dropped.
             e.addNote(1, 0, 128, 0.5f, true);
             c.addPoint(2, 7, 0.5);           // the hidden reserved slot
             c.addPoint(0x7777, 8, 0.5);      // nobody's
             c.addPoint(0, 9, std::nan(""));  // not a value
         },
         {{0, T::NoteOn, 60, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->seen.clear();
        // position keeps growing across cases in the same fixture, so frames are compared relative
        // to where this block starts.
        const std::int64_t base = fake->position;
        c.fill(events, changes);
        ASSERT_EQ(run(256), kResultOk);
        ASSERT_EQ(fake->seen.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const InstrumentEvent& e = fake->seen[i].event;
            const Expect& x = c.expected[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(fake->seen[i].frame - base, x.frame);
            EXPECT_EQ(e.type, x.type);
            switch (x.type) {
                case T::NoteOn:
                    EXPECT_EQ(e.key, x.number);
                    EXPECT_EQ(e.velocity, x.value);
                    break;
                case T::NoteOff: EXPECT_EQ(e.key, x.number); break;
                case T::ParameterChange:
                    EXPECT_EQ(e.number, x.number);
                    // Normalized values are compared after scaling by 1000, matching Expect's
                    // units: 0.25 is 250.
                    EXPECT_NEAR(e.normalized * 1000.0f, x.value, 0.01);
                    break;
                default:
                    EXPECT_EQ(e.number, x.number);
                    EXPECT_EQ(e.value, x.value);
                    break;
            }
        }
    }
    // Checked once for all cases: no event ever landed at or past the end of its piece.
    EXPECT_FALSE(fake->framesOutside);
}

TEST_F(Vst3ComponentFixture, MoreEventsThanOneHandOverGoInPiecesWithoutLosingAnyOrItsFrame) {
    start(48000.0, 512);
    // 3089 notes spread over the block: note i sits at i * 512 / 3089, so several notes share each
    // frame.
    const int count = 3 * 1024 + 17;
    for (int i = 0; i < count; ++i) events.addNote(i * 512 / count, 0, 60 + i % 12, 0.5f, i % 2 == 0);
    // A crowd at one frame too: more than a hand-over holds.
    for (int i = 0; i < 1500; ++i) changes.addPoint(static_cast<ParamID>(i % 2), 0, 0.5);
    ASSERT_EQ(run(512), kResultOk);
    // One point per parameter queue survives at frame 0 (a queue keeps one value per offset).
    ASSERT_EQ(fake->seen.size(), static_cast<size_t>(count + 2));
    // The two parameter changes come first at frame 0, so note i is at index i + 2 and must keep
    // its own frame.
    for (int i = 0; i < count; ++i) EXPECT_EQ(fake->seen[static_cast<size_t>(i + 2)].frame, i * 512 / count) << i;
    std::int64_t rendered = 0;
    for (std::int32_t piece : fake->pieces) rendered += piece;
    // However the block was cut into pieces, the pieces must add up to all 512 frames.
    EXPECT_EQ(rendered, 512);
    EXPECT_FALSE(fake->framesOutside);
}

// Calls out of order, missing buffers and odd sizes: a sound answer, and the host's buffers
// either rendered or silent.
TEST_F(Vst3ComponentFixture, BadHostInputGetsASoundAnswer) {
    struct Case {
        const char* name;
        std::function<tresult(Vst3ComponentFixture&)> act;
        tresult result;
        float firstSample;  // what left[0] holds afterwards; 99 = untouched
    };
    // firstSample 0 means left[0] was written, either by the component or by the fake, whose event
    // count is 0 here. 99 means nothing wrote it.
    const Case cases[] = {
        {"process before any setup: silence", [](Vst3ComponentFixture& f) { return f.run(64); }, kResultOk, 0.0f},
        {"process with no output bus",
         [](Vst3ComponentFixture& f) {
             // With no output bus there is nothing to write, so left keeps its marker.
             f.start();
             return f.run(64, 2, false);
         },
         kResultOk, 99.0f},
        {"process with a one-channel output bus",
         [](Vst3ComponentFixture& f) {
             // A one-channel bus is not rendered into, so left keeps its marker.
             f.start();
             return f.run(64, 1);
         },
         kResultOk, 99.0f},
        {"flush only: no samples",
         [](Vst3ComponentFixture& f) {
             f.start();
             // A zero-frame block that only carries a parameter change must still succeed.
             f.changes.addPoint(0, 0, 1.0);
             return f.run(0);
         },
         kResultOk, 99.0f},
        {"a block eight times the announced one renders whole",
         [](Vst3ComponentFixture& f) {
             // A 512-frame block after a setup announcing 64 frames. left[511] must be written, so
             // the whole block renders.
             f.start(44100.0, 64);
             const tresult r = f.run(512);
             return r == kResultOk && f.left[511] != 99.0f ? r : kInternalError;
         },
         kResultOk, 0.0f},
        {"64-bit samples were never offered",
         [](Vst3ComponentFixture& f) {
             f.start();
             ProcessData data{};
             // No buffers are given: the sample size alone makes the call fail.
             data.symbolicSampleSize = kSample64;
             data.numSamples = 64;
             return f.processor->process(data);
         },
         kInvalidArgument, 99.0f},
        {"a sample rate that is not a number",
         [](Vst3ComponentFixture& f) {
             // A sample rate that is not a number is refused.
             ProcessSetup setup{kRealtime, kSample32, 256, std::nan("")};
             return f.processor->setupProcessing(setup);
         },
         kInvalidArgument, 99.0f},
        {"set up while active: applied around a restart",
         [](Vst3ComponentFixture& f) {
             f.start(44100.0, 256);
             ProcessSetup setup{kRealtime, kSample32, 128, 96000.0};
             const tresult r = f.processor->setupProcessing(setup);
             // The fake must end up active again at 96000 Hz, so the component deactivates it,
             // applies the setup and activates it again.
             return r == kResultOk && f.fake->active && f.fake->rate == 96000.0 ? r : kInternalError;
         },
         kResultOk, 99.0f},
        {"deactivate twice, terminate twice, then set up again",
         [](Vst3ComponentFixture& f) {
             f.start();
             f.component->setActive(0);
             f.component->setActive(0);
             f.component->terminate();
             f.component->terminate();
             // After terminate, the component is initialized again and the handler is set again
             // before starting anew.
             f.component->initialize(&f.context);
             f.controller->setComponentHandler(&f.handler);
             f.start();
             return f.run(32);
         },
         kResultOk, 0.0f},
        {"state from no stream", [](Vst3ComponentFixture& f) { return f.component->setState(nullptr); },
         kInvalidArgument, 99.0f},
        {"state from an empty stream",
         [](Vst3ComponentFixture& f) {
             Vst3MemoryStream empty;
             return f.component->setState(&empty);
         },
         kResultFalse, 99.0f},
        {"parameter calls with ids nobody has",
         [](Vst3ComponentFixture& f) {
             String128 text{};
             vst3::ParameterInfo info{};
             if (f.controller->getParamStringByValue(0x7777, 0.5, text) != kInvalidArgument) return kInternalError;
             if (f.controller->getParameterInfo(-1, info) != kInvalidArgument) return kInternalError;
             if (f.controller->getParameterInfo(1000, info) != kInvalidArgument) return kInternalError;
             if (f.controller->getParamNormalized(0x7777) != 0.0) return kInternalError;
             // Index 1000 is past the 11 listed parameters, and an unknown id reads as 0. A value
             // that is not a number is refused.
             return f.controller->setParamNormalized(0, std::nan(""));
         },
         kInvalidArgument, 99.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh component, because earlier cases leave it active, terminated or
        // set up differently.
        TearDown();
        SetUp();
        // A single marker sample: cases that never run a block keep 99 in left[0].
        left.assign(1, 99.0f);
        EXPECT_EQ(c.act(*this), c.result);
        EXPECT_EQ(left[0], c.firstSample);
    }
}

TEST_F(Vst3ComponentFixture, StateIsTheInstrumentsBytesAndSurvivesAStreamThatReadsInDrips) {
    fake->program = 2;
    Vst3MemoryStream saved;
    const std::uint8_t header[3] = {1, 2, 3};
    saved.write(const_cast<std::uint8_t*>(header), 3, nullptr);  // a preset file's own bytes before ours
    // getState writes from the stream's current position, so the instrument's bytes follow the
    // three header bytes.
    ASSERT_EQ(component->getState(&saved), kResultOk);
    // The fake's 300000 bytes plus the 3 header bytes.
    ASSERT_EQ(saved.bytes().size(), fake->state.size() + 3);
    EXPECT_TRUE(std::equal(fake->state.begin(), fake->state.end(), saved.bytes().begin() + 3));

    Vst3MemoryStream reading(saved.bytes());
    // Reading starts at offset 3, where the component's bytes begin.
    reading.seek(3, kIBSeekSet, nullptr);
    reading.setReadLimit(1000);  // hosts may give fewer bytes than asked
    // At most 1000 bytes per read means the 300000 bytes take 300 reads, and all of them must
    // reach the fake.
    ASSERT_EQ(component->setState(&reading), kResultOk);
    EXPECT_EQ(fake->loaded, fake->state);

    // A stream that ends early hands over what it has; the instrument judges it.
    std::vector<std::uint8_t> cut(saved.bytes().begin() + 3, saved.bytes().begin() + 1003);
    Vst3MemoryStream shorter(cut);
    ASSERT_EQ(component->setState(&shorter), kResultOk);
    EXPECT_EQ(fake->loaded, cut);
    // The controller's own state is empty and takes anything.
    Vst3MemoryStream controllerState;
    EXPECT_EQ(controller->getState(&controllerState), kResultOk);
    EXPECT_TRUE(controllerState.bytes().empty());
    // The controller's setState leaves the instrument's loaded bytes as they were.
    EXPECT_EQ(controller->setState(&shorter), kResultOk);
    EXPECT_EQ(fake->loaded, cut);
}

TEST_F(Vst3ComponentFixture, OfflineModeSelectsHighQualityAndAsksForALatencyRestart) {
    struct Case {
        int mode;
        RenderQuality quality;
        uint32 latency;
        bool restart;
    };
    // Cases run in order on one fixture. The first offline setup switches Live to High and latency
    // from 24 to 64, causing one restart. The second finds High already set. Prefetch goes back to
    // Live with a restart, and realtime finds Live already set.
    const Case cases[] = {
        {kOffline, RenderQuality::High, 64, true},
        {kOffline, RenderQuality::High, 64, false},
        {kPrefetch, RenderQuality::Live, 24, true},
        {kRealtime, RenderQuality::Live, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Restarts are counted per case.
        handler.clear();
        ProcessSetup setup{c.mode, kSample32, 256, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(fake->quality, c.quality);
        EXPECT_EQ(processor->getLatencySamples(), c.latency);
        const auto restarts = handler.restarts();
        EXPECT_EQ(restarts.size(), c.restart ? 1u : 0u);
        if (!restarts.empty()) {
            EXPECT_EQ(restarts[0], kLatencyChanged);
        }
    }
}

TEST_F(Vst3ComponentFixture, ParameterListHidesReservedSlotsAndAddsControllersAndTheProgram) {
    // Four instrument parameters (index 2 is hidden, so Param 2 is absent), then six MIDI
    // controller parameters, then the program.
    const std::vector<std::string> titles = {"Param 0",          "Param 1",       "Param 3",       "Param 4",
                                             "Mod Wheel",        "Sustain Pedal", "All Notes Off", "Mono Mode On",
                                             "Channel Pressure", "Pitch Bend",    "Program"};
    ASSERT_EQ(controller->getParameterCount(), static_cast<int32>(titles.size()));
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        vst3::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        SCOPED_TRACE(titles[static_cast<size_t>(i)]);
        EXPECT_EQ(toUtf8(info.title), titles[static_cast<size_t>(i)]);
        // List positions 4 to 9 are the controller parameters: hidden and not automatable. All
        // others are visible and automatable.
        const bool controllerParam = i >= 4 && i < 10;
        EXPECT_EQ((info.flags & vst3::ParameterInfo::kIsHidden) != 0, controllerParam);
        EXPECT_EQ((info.flags & vst3::ParameterInfo::kCanAutomate) != 0, !controllerParam);
        // Position 2 is Param 3, the stepped one.
        if (i == 2) {
            EXPECT_EQ(info.stepCount, 4);
        }
        if (i == 10) {
            EXPECT_EQ(info.id, kProgram);
            // Four programs give 3 steps.
            EXPECT_EQ(info.stepCount, FakeInstrument::kPrograms - 1);
            EXPECT_NE(info.flags & vst3::ParameterInfo::kIsProgramChange, 0);
        }
    }
}

TEST_F(Vst3ComponentFixture, TextGoesBothWaysForEveryKindOfParameter) {
    struct Case {
        ParamID id;
        double value;
        const char* text;
    };
    // 0.75 on -10..10 is 5.00. Index 3 also uses the fake's -10..10 text, so 0.5 is 0.00. 2/3 is
    // program 2, "Program C". Bend 0.0 is -8192 and wheel 1.0 is 127.
    const Case cases[] = {
        {0, 0.75, "5.00"},     {3, 0.5, "0.00"},     {kProgram, 2.0 / 3.0, "Program C"},
        {kBend, 0.0, "-8192"}, {kWheel, 1.0, "127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String128 text{};
        ASSERT_EQ(controller->getParamStringByValue(c.id, c.value, text), kResultOk);
        EXPECT_EQ(toUtf8(text), c.text);
        double back = -1.0;
        ASSERT_EQ(controller->getParamValueByString(c.id, text, back), kResultOk);
        // The text parsed back must give the same normalized value.
        EXPECT_NEAR(back, c.value, 1e-6);
    }
    String128 junk{};
    toUtf16("not a number", junk);
    double untouched = 0.125;
    // Unreadable text returns kResultFalse and leaves the output value as it was.
    EXPECT_EQ(controller->getParamValueByString(kWheel, junk, untouched), kResultFalse);
    EXPECT_EQ(untouched, 0.125);
}

TEST_F(Vst3ComponentFixture, ProgramsAreAListOnTheRootUnitAndThePickedOneLoadsOnce) {
    auto* units = ask<IUnitInfo>();
    ASSERT_NE(units, nullptr);
    UnitInfo unit{};
    // Unit 0 is the root unit, and it owns the program list.
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(unit.programListId, Vst3ParameterMap::kProgramListId);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.programCount, FakeInstrument::kPrograms);
    String128 name{};
    ASSERT_EQ(units->getProgramName(list.id, 3, name), kResultOk);
    EXPECT_EQ(toUtf8(name), "Program D");
    // Program index 4 is past the four programs, and list.id + 1 is no list.
    EXPECT_EQ(units->getProgramName(list.id, 4, name), kInvalidArgument);
    EXPECT_EQ(units->getProgramName(list.id + 1, 0, name), kInvalidArgument);
    UnitID busUnit = -5;
    // Any channel of the event bus maps to the root unit.
    EXPECT_EQ(units->getUnitByBus(kEvent, kInput, 0, 9, busUnit), kResultOk);
    EXPECT_EQ(busUnit, kRootUnitId);
    units->release();

    // The host's program menu: the controller loads it and tells the host the values moved; the
    // same value arriving at the processor finds it loaded.
    ASSERT_EQ(controller->setParamNormalized(kProgram, 1.0), kResultOk);
    EXPECT_EQ(fake->program, 3);
    EXPECT_EQ(fake->programLoads, 1);
    ASSERT_EQ(handler.restarts().size(), 1u);
    EXPECT_EQ(handler.restarts()[0], kParamValuesChanged);
    start();
    // The processor receives the same value. The program is already 3, so the fake's load count
    // stays 1.
    changes.addPoint(kProgram, 0, 1.0);
    run(64);
    EXPECT_EQ(fake->programLoads, 1);
    // The controller reports the program value the processor just received.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kProgram), 1.0);
}

TEST_F(Vst3ComponentFixture, MidiMappingNamesHiddenParametersForWhatTheInstrumentReads) {
    auto* mapping = ask<IMidiMapping>();
    ASSERT_NE(mapping, nullptr);
    struct Case {
        int bus;
        int channel;
        int number;
        ParamID id;  // kNoParamId: not mapped
    };
    // Pitch bend maps on every channel 0 to 15, but channel 16 and bus 1 do not exist. Volume and
    // number 130 get no parameter.
    const Case cases[] = {
        {0, 0, kPitchBend, kBend},
        {0, 15, kPitchBend, kBend},
        {0, 3, kCtrlModWheel, kWheel},
        {0, 0, kAfterTouch, Vst3ParameterMap::kMidiBase + kAfterTouch},
        {0, 0, kCtrlSustainOnOff, Vst3ParameterMap::kMidiBase + kCtrlSustainOnOff},
        {0, 0, kCtrlAllNotesOff, Vst3ParameterMap::kMidiBase + kCtrlAllNotesOff},
        {0, 0, kCtrlVolume, kNoParamId},
        {0, 0, 130, kNoParamId},
        {0, 16, kPitchBend, kNoParamId},
        {1, 0, kPitchBend, kNoParamId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bus << "/" << c.channel << "/" << c.number);
        ParamID id = kNoParamId;
        const tresult r = mapping->getMidiControllerAssignment(c.bus, static_cast<int16>(c.channel),
                                                               static_cast<CtrlNumber>(c.number), id);
        EXPECT_EQ(r == kResultTrue, c.id != kNoParamId);
        if (r == kResultTrue) {
            EXPECT_EQ(id, c.id);
        }
    }
    mapping->release();
    // The last value a controller had is what the host reads back.
    start();
    // A wheel point at frame 5 of a 32-frame block.
    changes.addPoint(kWheel, 5, 0.25);
    run(32);
    // The last wheel value reads back, and bend, never sent, reads as centre 0.5.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kWheel), 0.25);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kBend), 0.5);
}

TEST_F(Vst3ComponentFixture, EditorEditsReachTheHostAndBulkChangesArriveFromItsRunLoop) {
    // The instrument's host calls reach the component handler at once, in order: begin, perform,
    // end.
    fake->host->beginEdit(1);
    fake->host->performEdit(1, 0.75f);
    fake->host->endEdit(1);
    const auto edits = handler.edits();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, Vst3ComponentHandler::EditKind::kBegin);
    EXPECT_EQ(edits[1].kind, Vst3ComponentHandler::EditKind::kPerform);
    EXPECT_EQ(edits[1].id, 1u);
    EXPECT_DOUBLE_EQ(edits[1].value, 0.75);
    EXPECT_EQ(edits[2].kind, Vst3ComponentHandler::EditKind::kEnd);

    // A program change on the audio thread: the host hears of it on its own (UI) thread.
    fake->host->parametersChanged();
    // parametersChanged does not reach the handler at once; a timer on the frame carries it out.
    EXPECT_TRUE(handler.restarts().empty());
    ASSERT_GE(frame.timerCount(), 1);
    // Running the frame's loop fires that timer and delivers the single restart.
    frame.runFor(150);
    ASSERT_EQ(handler.restarts().size(), 1u);
    EXPECT_EQ(handler.restarts()[0], kParamValuesChanged);
}

TEST_F(Vst3ComponentFixture, TheViewRunsOnTheHostsLoopAndScalesThroughItsFrame) {
    IPlugView* view = controller->createView(kEditorViewType);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller->createView(kEditorViewType), nullptr);  // one editor at a time
    // Only the X11 embedding type is accepted here. The HWND type is refused both when asked about
    // and when attaching.
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(42), kPlatformTypeHWND), kResultFalse);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 400);
    // The frame is set before attaching, and attaching adds exactly one timer to it.
    view->setFrame(&frame);
    const int timersBefore = frame.timerCount();
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(42), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_TRUE(fake->editorOpen);
    EXPECT_EQ(frame.timerCount(), timersBefore + 1);
    frame.runFor(100);
    // Running the loop must call editorIdle at least twice through that timer.
    EXPECT_GE(fake->idles, 2);

    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(nullptr);
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.data(), reinterpret_cast<void**>(&scaling)),
              kResultOk);
    // Scale 2 doubles the 400-wide editor, and the view asks the frame for one resize to 800.
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
    EXPECT_EQ(frame.resizeCount(), 1);
    EXPECT_EQ(frame.lastResize().right, 800);
    EXPECT_EQ(scaling->setContentScaleFactor(std::nanf("")), kInvalidArgument);
    scaling->release();
    ViewRect proposal{10, 10, 50, 50};
    // The proposal keeps its left and top while the editor's scaled size is imposed: right is 10 +
    // 800 = 810.
    EXPECT_EQ(view->checkSizeConstraint(&proposal), kResultTrue);
    EXPECT_EQ(proposal.right, 810);

    view->setFrame(nullptr);
    // Removing the view closes the editor and takes away its timer.
    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(fake->editorOpen);
    EXPECT_EQ(frame.timerCount(), timersBefore);
    view->release();
    // Once the first view has been released, a new one can be created.
    IPlugView* again = controller->createView(kEditorViewType);
    ASSERT_NE(again, nullptr);
    again->release();
}
