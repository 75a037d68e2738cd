// host/Vst3Host.cpp
#include "host/Vst3Host.h"

#include <algorithm>
#include <cstring>

#include "host/HostError.h"
#include "host/Vst3MemoryStream.h"

using namespace vst3;

// Encodes each UTF-16 unit as one to three UTF-8 bytes. It stops at limit, at a zero unit, or at
// once for null text. For example, 0x00E9 gives C3 A9, and 0x20AC gives E2 82 AC.
std::string toUtf8(const char16* text, int limit) {
    std::string out;
    for (int i = 0; text && i < limit && text[i]; ++i) {
        const unsigned c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Writes at most limit-1 units plus a terminator, so limit must be at least 1. A lead byte of 0xE0
// or more, with two bytes after it, is read as three bytes; 0xC0 or more, with one after it, as
// two; any other byte becomes a unit as is. For example, C3 A9 gives 0x00E9.
void toUtf16(const std::string& text, char16* out, int limit) {
    int n = 0;
    for (size_t i = 0; i < text.size() && n < limit - 1;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = c;
        size_t length = 1;
        if (c >= 0xE0 && i + 2 < text.size() + 0) {
            code = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            code = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            length = 2;
        }
        out[n++] = static_cast<char16>(code);
        i += length;
    }
    out[n] = 0;
}

namespace {
// The fields are fixed-size and need not end in NUL, so the length stops at the first NUL or at
// size, whichever comes first.
std::string fixedText(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}
}  // namespace

Vst3Host::Vst3Host(const std::string& path) : loaded(std::make_unique<Vst3Module>(path)) {
    // Classes are listed first, and the first one whose category equals the audio-effect class
    // category is instantiated. Without one, construction throws.
    readClasses();
    const auto audio = std::find_if(classList.begin(), classList.end(),
                                    [](const Vst3ClassEntry& c) { return c.category == kVstAudioEffectClass; });
    if (audio == classList.end()) throw HostError("no audio class in the factory");
    createParts(audio->cid);
}

void Vst3Host::readClasses() {
    IPluginFactory* factory = loaded->factory();
    if (factory->getFactoryInfo(&info) != kResultOk) throw HostError("getFactoryInfo failed");
    // The newest class information the factory offers: Unicode, then the second form, then the first.
    auto* factory3 = query<IPluginFactory3>(factory);
    auto* factory2 = query<IPluginFactory2>(factory);
    // The host context is handed over before any class information is read.
    if (factory3) factory3->setHostContext(&context);
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        Vst3ClassEntry entry{};
        PClassInfoW wide{};
        PClassInfo2 second{};
        PClassInfo first{};
        // The fallback is decided class by class: the Unicode form, then the second, then the
        // first. If all three fail, the listing throws.
        if (factory3 && factory3->getClassInfoUnicode(i, &wide) == kResultOk) {
            std::memcpy(entry.cid.bytes, wide.cid, 16);
            entry.category = fixedText(wide.category, sizeof wide.category);
            // Wide fields are read up to 64 units or their first zero unit.
            entry.name = toUtf8(wide.name, 64);
            entry.subCategories = fixedText(wide.subCategories, sizeof wide.subCategories);
            entry.vendor = toUtf8(wide.vendor, 64);
            entry.version = toUtf8(wide.version, 64);
            entry.sdkVersion = toUtf8(wide.sdkVersion, 64);
            entry.cardinality = wide.cardinality;
        } else if (factory2 && factory2->getClassInfo2(i, &second) == kResultOk) {
            std::memcpy(entry.cid.bytes, second.cid, 16);
            entry.category = fixedText(second.category, sizeof second.category);
            entry.name = fixedText(second.name, sizeof second.name);
            entry.subCategories = fixedText(second.subCategories, sizeof second.subCategories);
            entry.vendor = fixedText(second.vendor, sizeof second.vendor);
            entry.version = fixedText(second.version, sizeof second.version);
            entry.sdkVersion = fixedText(second.sdkVersion, sizeof second.sdkVersion);
            entry.cardinality = second.cardinality;
        } else if (factory->getClassInfo(i, &first) == kResultOk) {
            std::memcpy(entry.cid.bytes, first.cid, 16);
            entry.category = fixedText(first.category, sizeof first.category);
            entry.name = fixedText(first.name, sizeof first.name);
            entry.cardinality = first.cardinality;
        } else {
            throw HostError("getClassInfo failed for class " + std::to_string(i));
        }
        // Each class is added in factory order, so the search in the constructor picks the
        // earliest match.
        classList.push_back(entry);
    }
    if (factory3) factory3->release();
    if (factory2) factory2->release();
}

void Vst3Host::createParts(const Uid& cid) {
    IPluginFactory* factory = loaded->factory();
    void* obj = nullptr;
    if (factory->createInstance(cid.data(), IComponent::iid.data(), &obj) != kResultOk || !obj)
        throw HostError("createInstance refused the component");
    componentPart = static_cast<IComponent*>(obj);
    // On failure, the component is released and nulled, so the destructor neither terminates nor
    // releases it again.
    if (componentPart->initialize(&context) != kResultOk) {
        componentPart->release();
        componentPart = nullptr;
        throw HostError("the component's initialize failed");
    }
    processorPart = query<IAudioProcessor>(componentPart);
    if (!processorPart) throw HostError("the component has no IAudioProcessor");
    // One object serving both, or a controller class of its own.
    controllerPart = query<IEditController>(componentPart);
    if (!controllerPart) {
        TUID controllerId{};
        if (componentPart->getControllerClassId(controllerId) != kResultTrue)
            throw HostError("no controller: neither on the component nor as a class");
        obj = nullptr;
        if (factory->createInstance(controllerId, IEditController::iid.data(), &obj) != kResultOk || !obj)
            throw HostError("createInstance refused the controller");
        controllerPart = static_cast<IEditController*>(obj);
        if (controllerPart->initialize(&context) != kResultOk) throw HostError("the controller's initialize failed");
        // Marks a separate controller object that needs its own terminate in the destructor.
        split = true;
        componentPoint = query<IConnectionPoint>(componentPart);
        controllerPoint = query<IConnectionPoint>(controllerPart);
        // The parts are connected both ways only when both expose IConnectionPoint. The destructor
        // disconnects under the same condition.
        if (componentPoint && controllerPoint) {
            componentPoint->connect(controllerPoint);
            controllerPoint->connect(componentPoint);
        }
    }
    controllerPart->setComponentHandler(&componentHandler);
    // The controller learns the component's starting values as after a load.
    Vst3MemoryStream state;
    if (componentPart->getState(&state) == kResultOk) {
        state.seek(0, kIBSeekSet, nullptr);
        controllerPart->setComponentState(&state);
    }
}

Vst3Host::~Vst3Host() {
    // Teardown runs in this order: editor closed, processing stopped, handler detached, connection
    // points disconnected and released, controller terminated (only when separate) and released,
    // processor released, component terminated and released last.
    closeEditor();
    stop();
    if (controllerPart) controllerPart->setComponentHandler(nullptr);
    if (componentPoint && controllerPoint) {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
    if (componentPoint) componentPoint->release();
    if (controllerPoint) controllerPoint->release();
    if (split && controllerPart) controllerPart->terminate();
    if (controllerPart) controllerPart->release();
    if (processorPart) processorPart->release();
    if (componentPart) {
        componentPart->terminate();
        componentPart->release();
    }
}

tresult Vst3Host::setup(double rateHz, int maxBlockFrames, int mode) {
    // Stops first, so setupProcessing is always sent while the component is inactive. The stored
    // rate, block and mode are reused by process and renderInterleaved.
    stop();
    setupRate = rateHz;
    setupBlock = maxBlockFrames;
    setupMode = mode;
    ProcessSetup processSetup{mode, kSample32, maxBlockFrames, rateHz};
    return processorPart->setupProcessing(processSetup);
}

void Vst3Host::start() {
    // The component is activated before processing starts; stop undoes the two steps in reverse
    // order.
    if (running) return;
    componentPart->setActive(1);
    active = true;
    processorPart->setProcessing(1);
    running = true;
}

void Vst3Host::stop() {
    // Each step is undone only if it was done, so stop is harmless when nothing is running.
    if (running) processorPart->setProcessing(0);
    running = false;
    if (active) componentPart->setActive(0);
    active = false;
}

tresult Vst3Host::process(const std::vector<Vst3Note>& notes, const std::vector<Vst3Point>& points, float** outputs,
                          int frames, float** auxInputs) {
    // The event and parameter lists are rebuilt from the arguments on every call.
    events.clear();
    for (const Vst3Note& n : notes) events.addNote(n.frameOffset, n.channel, n.pitch, n.velocity, n.on);
    changes.clear();
    for (const Vst3Point& p : points) changes.addPoint(p.id, p.frameOffset, p.value);
    // The silence buffer grows to two channels of frames samples and never shrinks. For example,
    // 256 frames needs 512 floats, with the right channel starting at index 256.
    if (silence.size() < static_cast<size_t>(frames) * 2) silence.assign(static_cast<size_t>(frames) * 2, 0.0f);
    float* silent[2] = {silence.data(), silence.data() + frames};

    AudioBusBuffers input{};
    input.numChannels = 2;
    input.channelBuffers32 = auxInputs ? auxInputs : silent;
    // When no auxiliary input is given, both channels of the silent input are marked silent
    // through bits 0 and 1.
    input.silenceFlags = auxInputs ? 0 : 3;
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = outputs;
    ProcessData data{};
    data.processMode = setupMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    // The input bus is offered only when the component reports at least one audio input bus.
    data.numInputs = componentPart->getBusCount(kAudio, kInput) > 0 ? 1 : 0;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    return processorPart->process(data);
}

// Renders in slices of at most setupBlock frames, with no notes or parameter changes, and
// interleaves left and right. For example, 1000 frames with a block of 512 run as 512, then 488.
// setup must have set a positive block first.
std::vector<float> Vst3Host::renderInterleaved(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    std::vector<float> left(static_cast<size_t>(setupBlock)), right(static_cast<size_t>(setupBlock));
    for (int done = 0; done < frames;) {
        const int n = std::min(setupBlock, frames - done);
        float* channels[2] = {left.data(), right.data()};
        process({}, {}, channels, n);
        for (int i = 0; i < n; ++i) {
            out[static_cast<size_t>(done + i) * 2] = left[static_cast<size_t>(i)];
            out[static_cast<size_t>(done + i) * 2 + 1] = right[static_cast<size_t>(i)];
        }
        done += n;
    }
    return out;
}

std::vector<std::uint8_t> Vst3Host::saveState() {
    Vst3MemoryStream stream;
    // A refusal throws; success returns the bytes the component wrote.
    if (componentPart->getState(&stream) != kResultOk) throw HostError("the component's getState failed");
    return stream.bytes();
}

bool Vst3Host::loadState(const std::vector<std::uint8_t>& bytes) {
    // Two separate streams read the same bytes, so the controller starts at the beginning too. If
    // either side refuses, the result is false.
    Vst3MemoryStream stream(bytes);
    if (componentPart->setState(&stream) != kResultOk) return false;
    Vst3MemoryStream again(bytes);
    return controllerPart->setComponentState(&again) == kResultOk;
}

std::vector<ParameterInfo> Vst3Host::parameters() {
    std::vector<ParameterInfo> list;
    const int32 count = controllerPart->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo p{};
        // Indexes whose info call fails are skipped, so positions in the list need not match the
        // plug-in's indexes.
        if (controllerPart->getParameterInfo(i, p) == kResultOk) list.push_back(p);
    }
    return list;
}

std::string Vst3Host::paramText(ParamID id, double normalized) {
    String128 text{};
    // A refusal gives an empty string.
    if (controllerPart->getParamStringByValue(id, normalized, text) != kResultOk) return std::string();
    return toUtf8(text);
}

bool Vst3Host::paramFromText(ParamID id, const std::string& text, double& normalized) {
    String128 wide{};
    // The text is cut to fit String128 with its terminator.
    toUtf16(text, wide);
    return controllerPart->getParamValueByString(id, wide, normalized) == kResultOk;
}

ParamID Vst3Host::midiAssignment(int channel, int controllerNumber) {
    // Asks about bus 0 only. It returns kNoParamId when there is no IMidiMapping or the answer is
    // not kResultTrue.
    auto* mapping = query<IMidiMapping>(controllerPart);
    if (!mapping) return kNoParamId;
    ParamID id = kNoParamId;
    if (mapping->getMidiControllerAssignment(0, static_cast<int16>(channel), static_cast<CtrlNumber>(controllerNumber),
                                             id) != kResultTrue)
        id = kNoParamId;
    mapping->release();
    return id;
}

std::vector<std::string> Vst3Host::programNames(ProgramListID& listId) {
    std::vector<std::string> names;
    listId = kNoProgramListId;
    auto* units = query<IUnitInfo>(controllerPart);
    if (!units) return names;
    ProgramListInfo list{};
    // Only the first program list is read. listId stays kNoProgramListId when there is none.
    if (units->getProgramListCount() > 0 && units->getProgramListInfo(0, list) == kResultOk) {
        listId = list.id;
        for (int32 i = 0; i < list.programCount; ++i) {
            String128 name{};
            // The name buffer starts zeroed, so a program the plug-in does not name comes back
            // empty.
            units->getProgramName(list.id, i, name);
            names.push_back(toUtf8(name));
        }
    }
    units->release();
    return names;
}

bool Vst3Host::openEditor(void* parentWindow, ViewRect& size) {
    // An editor that is already open is closed before a new view is created.
    closeEditor();
    plugView = controllerPart->createView(kEditorViewType);
    if (!plugView) return false;
#if defined(_WIN32)
    const char* type = kPlatformTypeHWND;
#else
    const char* type = kPlatformTypeX11EmbedWindowID;
#endif
    // The order of the SDK's example host.
    size = ViewRect{};
    // size is reset before getSize, so the caller gets zeros if the view writes nothing.
    plugView->getSize(&size);
    plugView->canResize();
    // If the platform type is refused, the view is released and plugView nulled, so closeEditor
    // stays a no-op.
    if (plugView->isPlatformTypeSupported(type) != kResultTrue) {
        plugView->release();
        plugView = nullptr;
        return false;
    }
    // The frame is set before attaching and cleared again if attaching fails.
    plugView->setFrame(&plugFrame);
    if (plugView->attached(parentWindow, type) != kResultOk) {
        plugView->setFrame(nullptr);
        plugView->release();
        plugView = nullptr;
        return false;
    }
    return true;
}

void Vst3Host::closeEditor() {
    // Mirrors openEditor: the frame is cleared, then the view is removed and released.
    if (!plugView) return;
    plugView->setFrame(nullptr);
    plugView->removed();
    plugView->release();
    plugView = nullptr;
}
