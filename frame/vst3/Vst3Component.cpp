// frame/vst3/Vst3Component.cpp
#include "frame/vst3/Vst3Component.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frame/Instrument.h"
#include "frame/ProcessBlock.h"
#include "frame/vst3/Vst3EventReader.h"
#include "frame/vst3/Vst3PlugView.h"
#include "frame/vst3/Vst3Text.h"

using namespace vst3;

namespace {
// Capacity of every scratch text buffer here. It is passed as the size to the instrument's name
// and text calls and to copyFromUtf16, so no text handled in this file exceeds this many bytes.
constexpr int kTextBytes = 256;

std::int32_t scaled(double value, std::int32_t top) {
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return top;
    return static_cast<std::int32_t>(std::lround(value * top));
}

// Parses a whole number the way a host user types it; false when there is none.
bool readNumber(const char* text, double& out) {
    // strtod skips leading spaces and also takes fractions, exponents and infinities, and it
    // ignores trailing text, so "64 cents" reads as 64. Callers clamp the result, so an infinity
    // ends up at a range edge.
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || std::isnan(v)) return false;
    out = v;
    return true;
}
}  // namespace

// The nothrow allocation yields null when memory runs out. An object whose factory returned null
// or threw is deleted here, so callers see nullptr in both cases and never get an object without
// an instrument.
Vst3Component* Vst3Component::create(Factory factory, EventDescriptor descriptor) {
    auto* component = new (std::nothrow) Vst3Component(factory, descriptor);
    if (component && !component->instrument) {
        delete component;
        return nullptr;
    }
    return component;
}

// Every controller value starts at 0 except pitch bend, which starts at 0.5, its centre.
// getParamStringByValue shows that as scaled(0.5, 16383) - 8192 = 0.
Vst3Component::Vst3Component(Factory factory, EventDescriptor descriptor) : descriptor(descriptor) {
    for (auto& v : controllerValues) v.store(0.0);
    for (int i = 0; i < Vst3ParameterMap::kControllerCount; ++i)
        if (Vst3ParameterMap::kControllers[i] == kPitchBend) controllerValues[i].store(0.5);
    // Each piece is built from the one before it: the parameter map from the instrument, then the
    // event reader from the map, the program count and the shared controllerValues array. A throw
    // anywhere resets all three, so create() finds no instrument and discards the object.
    try {
        instrument.reset(factory ? factory(this, &editorContext) : nullptr);
        if (!instrument) return;
        programs = instrument->programCount();
        parameters = std::make_unique<Vst3ParameterMap>(*instrument);
        reader = std::make_unique<Vst3EventReader>(*parameters, programs, controllerValues);
    } catch (...) {
        reader.reset();
        parameters.reset();
        instrument.reset();
    }
}

// terminate deactivates the instrument and drops the host objects before the instrument itself is
// destroyed. It can run a second time here after the host already called it, because it nulls each
// pointer it releases.
Vst3Component::~Vst3Component() {
    terminate();
    instrument.reset();
}

// ---- FUnknown -------------------------------------------------------------------------------

tresult VST3CALL Vst3Component::queryInterface(const TUID interfaceId, void** obj) {
    // One object serves every interface. FUnknown and IPluginBase both resolve to the IComponent
    // base, so identity queries always give the same pointer. *obj is set to null on failure.
    if (!obj) return kInvalidArgument;
    void* found = nullptr;
    if (sameUid(interfaceId, FUnknown::iid) || sameUid(interfaceId, IPluginBase::iid) ||
        sameUid(interfaceId, IComponent::iid))
        found = static_cast<IComponent*>(this);
    else if (sameUid(interfaceId, IAudioProcessor::iid)) found = static_cast<IAudioProcessor*>(this);
    else if (sameUid(interfaceId, IEditController::iid)) found = static_cast<IEditController*>(this);
    else if (sameUid(interfaceId, IMidiMapping::iid)) found = static_cast<IMidiMapping*>(this);
    else if (sameUid(interfaceId, IUnitInfo::iid)) found = static_cast<IUnitInfo*>(this);
    else if (sameUid(interfaceId, IProcessContextRequirements::iid))
        found = static_cast<IProcessContextRequirements*>(this);
    else if (sameUid(interfaceId, ITimerHandler::iid)) found = static_cast<ITimerHandler*>(this);
    *obj = found;
    if (!found) return kNoInterface;
    // A successful query hands out a new reference, which the caller must release.
    addRef();
    return kResultOk;
}

// The count is atomic because hosts may add and release references from different threads. Both
// methods return the count after the change.
uint32 VST3CALL Vst3Component::addRef() {
    return references.fetch_add(1) + 1;
}

uint32 VST3CALL Vst3Component::release() {
    const uint32 left = references.fetch_sub(1) - 1;
    // The last release destroys the object, so nothing may touch members after this point.
    if (left == 0) delete this;
    return left;
}

// ---- IPluginBase ----------------------------------------------------------------------------

tresult VST3CALL Vst3Component::initialize(FUnknown* context) {
    // Hosts with one object for both parts may initialise it once per part.
    if (hostContext) return kResultOk;
    // The host context is kept, with its own reference, until terminate releases it.
    if (!context) return kInvalidArgument;
    hostContext = context;
    hostContext->addRef();
    // Values that change on the audio thread reach the host from a timer in its run loop (Linux).
    void* loop = nullptr;
    // The run loop is optional. When it is present, queryInterface has already added a reference
    // to it, which terminate releases after unregistering the timer.
    if (context->queryInterface(IRunLoop::iid.data(), &loop) == kResultOk && loop) {
        runLoop = static_cast<IRunLoop*>(loop);
        // The timer is registered with this object as its ITimerHandler.
        runLoop->registerTimer(this, kTimerPeriodMs * 5);
    }
    return kResultOk;
}

// The steps run in order: deactivate, stop the timer before releasing the loop, then drop the
// handler and the context. Each pointer is nulled so that repeated calls, from the host and then
// the destructor, do nothing further.
tresult VST3CALL Vst3Component::terminate() {
    if (instrument && instrument->isActive()) instrument->deactivate();
    if (runLoop) {
        runLoop->unregisterTimer(this);
        runLoop->release();
        runLoop = nullptr;
    }
    if (handler) handler->release();
    handler = nullptr;
    if (hostContext) hostContext->release();
    hostContext = nullptr;
    return kResultOk;
}

// ---- IComponent -----------------------------------------------------------------------------

tresult VST3CALL Vst3Component::getControllerClassId(TUID classId) {
    // The controller is this object: hosts find it through queryInterface.
    if (classId) std::memset(classId, 0, sizeof(TUID));
    // The id is zeroed so a host that ignores the result still reads a defined value.
    return kResultFalse;
}

// The I/O mode is accepted and ignored.
tresult VST3CALL Vst3Component::setIoMode(IoMode) {
    return kResultOk;
}

// One stereo audio input, one stereo audio output and one event input. For example, (kEvent,
// kOutput) gives 0, and so does any other media type.
int32 VST3CALL Vst3Component::getBusCount(MediaType type, BusDirection dir) {
    if (type == kAudio) return (dir == kInput || dir == kOutput) ? 1 : 0;
    if (type == kEvent) return dir == kInput ? 1 : 0;
    return 0;
}

tresult VST3CALL Vst3Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) {
    // Only index 0 of a bus that exists is described. Every other request is refused before the
    // struct is touched.
    if (!bus || index != 0 || getBusCount(type, dir) == 0) return kInvalidArgument;
    // Zeroing first leaves every field not set below at 0.
    std::memset(bus, 0, sizeof *bus);
    bus->mediaType = type;
    bus->direction = dir;
    if (type == kEvent) {
        // One event channel for each of the sixteen MIDI channels.
        bus->channelCount = 16;
        copyToUtf16("MIDI In", bus->name, 128);
        bus->busType = kMain;
        bus->flags = kDefaultActive;
    } else if (dir == kOutput) {
        bus->channelCount = 2;
        copyToUtf16("Output", bus->name, 128);
        bus->busType = kMain;
        bus->flags = kDefaultActive;
    } else {
        // The external input: off until the host turns it on.
        bus->channelCount = 2;
        copyToUtf16("External Input", bus->name, 128);
        bus->busType = kAux;
        bus->flags = 0;
    }
    return kResultOk;
}

tresult VST3CALL Vst3Component::getRoutingInfo(RoutingInfo*, RoutingInfo*) {
    return kNotImplemented;
}

tresult VST3CALL Vst3Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    // Only the audio input's state is kept. process passes input audio to the instrument only
    // while auxInputActive is set.
    if (index != 0 || getBusCount(type, dir) == 0) return kInvalidArgument;
    if (type == kAudio && dir == kInput) auxInputActive = state != 0;
    return kResultOk;
}

// This relies on create() never returning an object without an instrument. Repeated calls with the
// same state change nothing.
tresult VST3CALL Vst3Component::setActive(TBool state) {
    if (state) {
        if (!instrument->isActive()) instrument->activate();
    } else if (instrument->isActive()) {
        instrument->deactivate();
    }
    // Sends any parameter-change notice raised since the last delivery, for example during
    // activate or deactivate.
    deliverPending();
    return kResultOk;
}

tresult Vst3Component::componentSetState(IBStream* state) {
    if (!state) return kInvalidArgument;
    // Read up to the stream's end: hosts hand a stream of exactly our bytes, and reads may come
    // back shorter than asked.
    std::vector<std::uint8_t> bytes;
    // The stream is read in 64 KiB steps, growing the buffer before each read and trimming it to
    // what arrived.
    constexpr int32 kStep = 64 * 1024;
    for (;;) {
        const size_t had = bytes.size();
        // A stream that has not ended by the time kStateLimit bytes are held is refused and
        // nothing is loaded. The check comes before the read, so holding exactly kStateLimit bytes
        // already fails.
        if (had >= static_cast<size_t>(kStateLimit)) return kResultFalse;
        bytes.resize(had + kStep);
        int32 got = 0;
        // A failed read counts as the end of the stream.
        if (state->read(bytes.data() + had, kStep, &got) != kResultOk) got = 0;
        // Clamping stops a host from reporting a negative count or more bytes than were asked for
        // from corrupting the size.
        got = std::clamp(got, 0, kStep);
        bytes.resize(had + static_cast<size_t>(got));
        if (got == 0) break;
    }
    // An empty stream leaves the instrument's state untouched.
    if (bytes.empty()) return kResultFalse;
    instrument->setState(bytes.data(), static_cast<std::int32_t>(bytes.size()), StateScope::Bank);
    return kResultOk;
}

tresult Vst3Component::componentGetState(IBStream* state) {
    if (!state) return kInvalidArgument;
    const std::uint8_t* data = nullptr;
    // The instrument owns the returned bytes; they are only read here.
    const std::int32_t length = instrument->getState(&data, StateScope::Bank);
    if (length <= 0 || !data) return kResultFalse;
    std::int32_t done = 0;
    // Writes repeat until every byte is out, because a stream may take fewer than offered. A
    // failed or zero-length write aborts, so the loop cannot spin forever.
    while (done < length) {
        int32 wrote = 0;
        if (state->write(const_cast<std::uint8_t*>(data) + done, length - done, &wrote) != kResultOk || wrote <= 0)
            return kResultFalse;
        done += wrote;
    }
    return kResultOk;
}

// ---- IAudioProcessor ------------------------------------------------------------------------

tresult VST3CALL Vst3Component::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) {
    // Accepts only a stereo output, with either no input or a stereo input. Any other layout gets
    // kResultFalse, and the layout from getBusArrangement stands.
    const bool outputsFit = numOuts == 1 && outputs && outputs[0] == speaker::kStereo;
    const bool inputsFit = numIns == 0 || (numIns == 1 && inputs && inputs[0] == speaker::kStereo);
    return outputsFit && inputsFit ? kResultTrue : kResultFalse;
}

tresult VST3CALL Vst3Component::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
    if (index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
    arr = speaker::kStereo;
    return kResultOk;
}

tresult VST3CALL Vst3Component::canProcessSampleSize(int32 symbolicSampleSize) {
    // Only 32-bit float samples; process and setupProcessing refuse the rest.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 VST3CALL Vst3Component::getLatencySamples() {
    // A negative latency from the instrument is reported as 0.
    return static_cast<uint32>(std::max(instrument->latency(), 0));
}

tresult VST3CALL Vst3Component::setupProcessing(ProcessSetup& setup) {
    if (setup.symbolicSampleSize != kSample32) return kResultFalse;
    // The negated comparison also rejects NaN. isfinite rejects infinity, so only finite rates of
    // at least 1 pass.
    if (!(setup.sampleRate >= 1.0) || !std::isfinite(setup.sampleRate)) return kInvalidArgument;
    // Hosts set up while inactive; one that does not gets the same, around a restart.
    const bool wasActive = instrument->isActive();
    if (wasActive) instrument->deactivate();
    instrument->setSampleRate(setup.sampleRate);
    // The block size is at least 1, even when the host reports 0 or a negative value.
    instrument->setMaxBlockSize(std::max(setup.maxSamplesPerBlock, 1));
    // Offline rendering asks for the high quality mode; real-time processing gets the live one.
    instrument->setRenderQuality(setup.processMode == kOffline ? RenderQuality::High : RenderQuality::Live);
    if (wasActive) instrument->activate();
    deliverPending();
    return kResultOk;
}

tresult VST3CALL Vst3Component::setProcessing(TBool) {
    return kResultOk;
}

tresult VST3CALL Vst3Component::process(ProcessData& data) {
    if (data.symbolicSampleSize != kSample32) return kInvalidArgument;
    // A negative sample count is treated as 0.
    const std::int32_t frames = std::max(data.numSamples, 0);
    float* outputs[2] = {nullptr, nullptr};
    AudioBusBuffers* outBus = data.numOutputs > 0 ? data.outputs : nullptr;
    // Output goes to the instrument only when both channel pointers exist. Otherwise outputs stays
    // null and nothing is written to the host's buffers.
    if (outBus && outBus->numChannels >= 2 && outBus->channelBuffers32 && outBus->channelBuffers32[0] &&
        outBus->channelBuffers32[1]) {
        outputs[0] = outBus->channelBuffers32[0];
        outputs[1] = outBus->channelBuffers32[1];
    }
    const float* inputs[2] = {nullptr, nullptr};
    AudioBusBuffers* inBus = data.numInputs > 0 ? data.inputs : nullptr;
    // Input audio is offered only while the host has turned the input bus on. Single channel
    // pointers may still be null; each piece checks them on its own.
    if (auxInputActive && inBus && inBus->numChannels >= 2 && inBus->channelBuffers32) {
        inputs[0] = inBus->channelBuffers32[0];
        inputs[1] = inBus->channelBuffers32[1];
    }
    // Rendering needs both an active instrument and usable outputs.
    const bool rendering = instrument->isActive() && outputs[0];
    // When outputs exist but the instrument is not active, the buffers are cleared here so the
    // host always receives defined samples.
    if (!rendering && outputs[0] && frames > 0) {
        // Before activation the instrument leaves the outputs alone: hosts get silence.
        std::memset(outputs[0], 0, sizeof(float) * static_cast<size_t>(frames));
        std::memset(outputs[1], 0, sizeof(float) * static_cast<size_t>(frames));
    }
    // The current program goes to the reader only when the block carries parameter changes;
    // otherwise it gets -1.
    const bool programQueued = data.inputParameterChanges && data.inputParameterChanges->getParameterCount() > 0;
    reader->begin(data.inputEvents, data.inputParameterChanges, frames, programQueued ? instrument->getProgram() : -1);
    std::int32_t start = 0;
    // The reader splits the block where events or parameter changes fall, and each piece gets
    // pointers offset by its start. If next returns 40 and then 128 for a 128-frame block, the
    // instrument sees 40 frames at offset 0 and 88 frames at offset 40. The do-while runs at least
    // once, so a zero-frame block still delivers its events.
    do {
        const std::int32_t end = reader->next(start);
        ProcessBlock block;
        block.frames = end - start;
        block.events = reader->events();
        block.eventCount = reader->count();
        float* pieceOut[2] = {outputs[0] ? outputs[0] + start : nullptr, outputs[1] ? outputs[1] + start : nullptr};
        const float* pieceIn[2] = {inputs[0] ? inputs[0] + start : nullptr, inputs[1] ? inputs[1] + start : nullptr};
        block.outputs = outputs[0] ? pieceOut : nullptr;
        // Inputs are passed when either channel exists; the instrument sees null for a missing
        // one.
        block.inputs = inputs[0] || inputs[1] ? pieceIn : nullptr;
        instrument->process(block);
        start = end;
    } while (!(reader->finished() && start >= frames));
    // Value 3 sets the silence bit for both output channels when nothing was rendered.
    if (outBus) outBus->silenceFlags = rendering ? 0 : 3;
    return kResultOk;
}

uint32 VST3CALL Vst3Component::getTailSamples() {
    // A negative tail is reported as 0.
    return static_cast<uint32>(std::max(instrument->tailFrames(), 0));
}

// ---- IEditController ------------------------------------------------------------------------

tresult VST3CALL Vst3Component::setComponentState(IBStream* state) {
    // The controller reads its values from the instrument the component just loaded.
    return state ? kResultOk : kInvalidArgument;
}

// Controller state carries nothing of its own: every value lives in the component state, so both
// calls only check the stream pointer.
tresult Vst3Component::controllerSetState(IBStream* state) {
    return state ? kResultOk : kInvalidArgument;
}

tresult Vst3Component::controllerGetState(IBStream* state) {
    return state ? kResultOk : kInvalidArgument;
}

int32 VST3CALL Vst3Component::getParameterCount() {
    return parameters->count();
}

tresult VST3CALL Vst3Component::getParameterInfo(int32 paramIndex, vst3::ParameterInfo& info) {
    // The program count is passed so the map can describe the program parameter's range.
    return parameters->describe(paramIndex, programs, info) ? kResultOk : kInvalidArgument;
}

std::int32_t Vst3Component::programNumber(double normalized) const {
    // With 8 programs, 0.5 gives scaled(0.5, 7) = lround(3.5) = 4. With 0 or 1 programs the top is
    // 0, so every value selects program 0.
    return scaled(normalized, std::max(programs - 1, 0));
}

tresult VST3CALL Vst3Component::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    if (!string) return kInvalidArgument;
    char text[kTextBytes] = {};
    switch (parameters->kindOf(id)) {
        case Vst3ParameterMap::Kind::Instrument:
            if (!instrument->parameterText(parameters->indexOf(id), static_cast<float>(valueNormalized), text,
                                           kTextBytes))
                return kResultFalse;
            break;
        case Vst3ParameterMap::Kind::Controller: {
            const bool bend = id == Vst3ParameterMap::kMidiBase + kPitchBend;
            const int value =
                bend ? std::min(scaled(valueNormalized, 16383) - 8192, 8191) : scaled(valueNormalized, 127);
            std::snprintf(text, sizeof text, "%d", value);
            break;
        }
        case Vst3ParameterMap::Kind::Program:
            if (!instrument->getProgramNameIndexed(programNumber(valueNormalized), text, kTextBytes))
                return kResultFalse;
            break;
        default: return kInvalidArgument;
    }
    copyToUtf16(text, string, 128);
    return kResultOk;
}

tresult VST3CALL Vst3Component::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    if (!string) return kInvalidArgument;
    char text[kTextBytes] = {};
    // The host's UTF-16 text is converted into a fixed buffer of kTextBytes.
    copyFromUtf16(string, text, sizeof text);
    double number = 0.0;
    switch (parameters->kindOf(id)) {
        case Vst3ParameterMap::Kind::Instrument: {
            float v = 0.0f;
            if (!instrument->parameterValue(parameters->indexOf(id), text, v)) return kResultFalse;
            valueNormalized = v;
            return kResultOk;
        }
        case Vst3ParameterMap::Kind::Controller: {
            if (!readNumber(text, number)) return kResultFalse;
            const bool bend = id == Vst3ParameterMap::kMidiBase + kPitchBend;
            valueNormalized =
                bend ? std::clamp((number + 8192.0) / 16383.0, 0.0, 1.0) : std::clamp(number / 127.0, 0.0, 1.0);
            return kResultOk;
        }
        case Vst3ParameterMap::Kind::Program: {
            // A program's name, or its number.
            const double top = std::max(programs - 1, 1);
            char name[kTextBytes];
            // An exact, case-sensitive name match wins first. Failing that, the text is read as a
            // program number: "3" with 8 programs gives 3 / 7.
            for (std::int32_t p = 0; p < programs; ++p) {
                if (instrument->getProgramNameIndexed(p, name, kTextBytes) && std::strcmp(name, text) == 0) {
                    valueNormalized = p / top;
                    return kResultOk;
                }
            }
            if (!readNumber(text, number)) return kResultFalse;
            valueNormalized = std::clamp(number / top, 0.0, 1.0);
            return kResultOk;
        }
        default: return kInvalidArgument;
    }
}

ParamValue VST3CALL Vst3Component::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    // Instrument parameters convert through their map row. The program parameter becomes a whole
    // program number. Anything else, such as controllers, is returned unchanged.
    if (const ::ParameterInfo* row = parameters->rowFor(id)) return Vst3ParameterMap::plain(*row, valueNormalized);
    if (id == Vst3ParameterMap::kProgramId) return programNumber(valueNormalized);
    return valueNormalized;
}

ParamValue VST3CALL Vst3Component::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    if (const ::ParameterInfo* row = parameters->rowFor(id)) return Vst3ParameterMap::normalized(*row, plainValue);
    if (id == Vst3ParameterMap::kProgramId)
        return std::isnan(plainValue) ? 0.0 : std::clamp(plainValue / std::max(programs - 1, 1), 0.0, 1.0);
    return std::isnan(plainValue) ? 0.0 : std::clamp(plainValue, 0.0, 1.0);
}

ParamValue VST3CALL Vst3Component::getParamNormalized(ParamID id) {
    switch (parameters->kindOf(id)) {
        case Vst3ParameterMap::Kind::Instrument: return instrument->getParameter(parameters->indexOf(id));
        case Vst3ParameterMap::Kind::Controller:
            return controllerValues[Vst3ParameterMap::controllerSlot(id)].load(std::memory_order_relaxed);
        case Vst3ParameterMap::Kind::Program:
            // Program 3 of 8 reads as 3 / 7 ≈ 0.4286, which programNumber turns back into
            // lround(3) = 3. With one program or none this reads 0.
            return programs > 1 ? static_cast<double>(instrument->getProgram()) / (programs - 1) : 0.0;
        default: return 0.0;
    }
}

tresult VST3CALL Vst3Component::setParamNormalized(ParamID id, ParamValue value) {
    // NaN is refused; every other value is clamped into 0..1 before use.
    if (std::isnan(value)) return kInvalidArgument;
    value = std::clamp(value, 0.0, 1.0);
    switch (parameters->kindOf(id)) {
        case Vst3ParameterMap::Kind::Instrument:
            instrument->setParameter(parameters->indexOf(id), static_cast<float>(value));
            return kResultOk;
        case Vst3ParameterMap::Kind::Controller:
            // Relaxed ordering is enough for a single value. The event reader shares this array
            // and reads from it.
            controllerValues[Vst3ParameterMap::controllerSlot(id)].store(value, std::memory_order_relaxed);
            return kResultOk;
        case Vst3ParameterMap::Kind::Program: {
            // The host picked a program from its list; the processor gets the same value too and
            // finds the program already loaded.
            const std::int32_t program = programNumber(value);
            if (program != instrument->getProgram()) {
                instrument->setProgram(program);
                // A new program replaces the instrument's values, so the host is asked to read
                // every parameter again.
                restart(kParamValuesChanged);
            }
            return kResultOk;
        }
        default: return kInvalidArgument;
    }
}

tresult VST3CALL Vst3Component::setComponentHandler(IComponentHandler* newHandler) {
    // Setting the same handler again leaves its count alone. The new handler gets its reference
    // before the old one is released.
    if (newHandler == handler) return kResultOk;
    if (newHandler) newHandler->addRef();
    if (handler) handler->release();
    handler = newHandler;
    return kResultOk;
}

IPlugView* VST3CALL Vst3Component::createView(FIDString name) {
    // Only one editor exists at a time: further requests get nullptr until viewClosed clears the
    // pointer. The nothrow allocation also yields nullptr when memory runs out.
    if (!name || std::strcmp(name, kEditorViewType) != 0 || !instrument->hasEditor() || view) return nullptr;
    view = new (std::nothrow) Vst3PlugView(*this);
    return view;
}

void Vst3Component::viewClosed(Vst3PlugView* closing) {
    // Only the view currently held clears the pointer; a stale one changes nothing.
    if (view == closing) view = nullptr;
}

// ---- IMidiMapping ---------------------------------------------------------------------------

tresult VST3CALL Vst3Component::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber number,
                                                            ParamID& id) {
    // The instrument listens on every channel: all sixteen share one parameter per controller.
    if (busIndex != 0 || channel < 0 || channel > 15) return kResultFalse;
    const ParamID candidate = Vst3ParameterMap::kMidiBase + static_cast<ParamID>(static_cast<std::uint16_t>(number));
    // Negative controller numbers and numbers the map has no slot for are refused.
    if (number < 0 || Vst3ParameterMap::controllerSlot(candidate) < 0) return kResultFalse;
    id = candidate;
    return kResultTrue;
}

// ---- IUnitInfo ------------------------------------------------------------------------------

tresult VST3CALL Vst3Component::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    // A single root unit that owns the one program list.
    if (unitIndex != 0) return kInvalidArgument;
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copyToUtf16("Root", info.name, 128);
    info.programListId = Vst3ParameterMap::kProgramListId;
    return kResultOk;
}

tresult VST3CALL Vst3Component::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
    if (listIndex != 0) return kInvalidArgument;
    info.id = Vst3ParameterMap::kProgramListId;
    copyToUtf16("Factory Programs", info.name, 128);
    info.programCount = programs;
    return kResultOk;
}

tresult VST3CALL Vst3Component::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
    if (listId != Vst3ParameterMap::kProgramListId || !name) return kInvalidArgument;
    char text[kTextBytes] = {};
    // An index the instrument cannot name is refused as an invalid argument.
    if (!instrument->getProgramNameIndexed(programIndex, text, kTextBytes)) return kInvalidArgument;
    copyToUtf16(text, name, 128);
    return kResultOk;
}

// Per-program attributes and pitch names are not offered.
tresult VST3CALL Vst3Component::getProgramInfo(ProgramListID, int32, CString, String128) {
    return kResultFalse;
}

tresult VST3CALL Vst3Component::hasProgramPitchNames(ProgramListID, int32) {
    return kResultFalse;
}

tresult VST3CALL Vst3Component::getProgramPitchName(ProgramListID, int32, int16, String128) {
    return kResultFalse;
}

tresult VST3CALL Vst3Component::selectUnit(UnitID unitId) {
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult VST3CALL Vst3Component::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                             UnitID& unitId) {
    // Every bus that exists, and any channel on it, belongs to the root unit.
    if (busIndex != 0 || getBusCount(type, dir) == 0) return kInvalidArgument;
    unitId = kRootUnitId;
    return kResultOk;
}

tresult VST3CALL Vst3Component::setUnitProgramData(int32, int32, IBStream*) {
    return kNotImplemented;
}

// ---- InstrumentHost -------------------------------------------------------------------------

void Vst3Component::beginEdit(std::int32_t index) {
    // The instrument's parameter index is passed unchanged as the ParamID. Without a handler the
    // edit is dropped.
    if (handler) handler->beginEdit(static_cast<ParamID>(index));
}

void Vst3Component::performEdit(std::int32_t index, float normalized) {
    if (handler) handler->performEdit(static_cast<ParamID>(index), normalized);
}

void Vst3Component::endEdit(std::int32_t index) {
    if (handler) handler->endEdit(static_cast<ParamID>(index));
}

void Vst3Component::parametersChanged() {
    // Possibly the audio thread: the host hears of it from the UI thread.
    pendingValues.store(true, std::memory_order_release);
}

// Gives false when no editor view is open.
bool Vst3Component::requestEditorResize(std::int32_t width, std::int32_t height) {
    return view && view->requestResize(width, height);
}

void Vst3Component::latencyChanged() {
    // Asks the host, through the handler if there is one, to query the latency again.
    restart(kLatencyChanged);
}

void Vst3Component::deliverPending() {
    // exchange clears the flag and reads it in one step, so one raised flag produces at most one
    // restart, even if several threads deliver at once.
    if (pendingValues.exchange(false, std::memory_order_acq_rel)) restart(kParamValuesChanged);
}

void Vst3Component::restart(int32 flags) {
    // Does nothing until the host has set a component handler.
    if (handler) handler->restartComponent(flags);
}
