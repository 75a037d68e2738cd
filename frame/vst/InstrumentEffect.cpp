// frame/vst/InstrumentEffect.cpp: the VST 2 opcodes answered through the instrument.
#include "frame/vst/InstrumentEffect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/EditorRect.h"
#include "frame/Instrument.h"
#include "frame/ProcessBlock.h"
#include "frame/vst/HostText.h"
#include "frame/vst/RenderQualityCall.h"

// The effect record's fixed parts are set before any instrument exists: no VU or clip output, a
// replacing process, and programs stored as chunks. Scratch starts at kInitialScratch zero-filled
// frames, so process() works even if the host never announces a block size.
InstrumentEffect::InstrumentEffect(vst::HostCallback audioMaster, std::int32_t programCount,
                                   std::int32_t parameterCount)
    : AudioEffectX(audioMaster, programCount, parameterCount) {
    hasVu(false);
    hasClip(false);
    canProcessReplacing(true);
    programsAreChunks(true);
    scratchCapacity = kInitialScratch;
    scratchLeft.reset(new float[static_cast<size_t>(scratchCapacity)]());
    scratchRight.reset(new float[static_cast<size_t>(scratchCapacity)]());
    events.reset(new InstrumentEvent[kEventCapacity]);
}

InstrumentEffect::~InstrumentEffect() = default;

// Must run before any other call here, because every override dereferences instrument. It copies
// the channel counts, unique ID, latency and editor flag into the effect record.
void InstrumentEffect::attach(std::unique_ptr<Instrument> taken) {
    instrument = std::move(taken);
    const InstrumentInfo& info = instrument->info();
    setNumInputs(info.inputChannels);
    setNumOutputs(info.outputChannels);
    setUniqueID(info.uniqueId);
    setInitialDelay(instrument->latency());
    setFlag(vst::kFlagHasEditor, instrument->hasEditor());
    // The synth flag stays clear, as it always has been: hosts that sort by it list the plug-in
    // among the effects. canDo answers yes to MIDI input, so it plays wherever a host sends it
    // MIDI.
    wantEvents(1);
}

// The editor opcodes and the content-scale pair are answered here. Every other opcode, including
// other vendor-specific calls, goes to AudioEffectX::dispatcher unchanged.
vst::intptr InstrumentEffect::dispatcher(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr,
                                         float opt) {
    switch (opcode) {
        case vst::kEffEditGetRect: {
            std::int32_t width = 0, height = 0;
            if (!ptr || !instrument->getEditorSize(width, height)) return 0;
            // The rectangle sits at the origin, with the editor's size narrowed to 16 bits. It is
            // kept in a member so the pointer handed out stays valid after return.
            editorRect = EditorRect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
            *static_cast<vst::ERect**>(ptr) = &editorRect;
            return 1;
        }
        case vst::kEffVendorSpecific:
            // The content-scale call of hosts that scale plug-in windows: the factor in opt.
            if (index == vst::kVendorContentScaleIndex && value == vst::kVendorContentScaleValue)
                return instrument->setEditorScale(opt) ? 1 : 0;
            return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
        case vst::kEffEditOpen: return instrument->openEditor(ptr) ? 1 : 0;
        case vst::kEffEditClose: instrument->closeEditor(); return 0;
        case vst::kEffEditIdle: instrument->editorIdle(); return 0;
        default: return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
}

// ---- Parameters -------------------------------------------------------------------------

void InstrumentEffect::setParameter(std::int32_t index, float value) {
    instrument->setParameter(index, value);
}

float InstrumentEffect::getParameter(std::int32_t index) {
    return instrument->getParameter(index);
}

void InstrumentEffect::setParameterAutomated(std::int32_t index, float value) {
    callHost(vst::kHostAutomate, index, 0, nullptr, value);
}

void InstrumentEffect::getParameterLabel(std::int32_t, char* label) {
    label[0] = '\0';
}

// The text is cleared first, so it stays empty if the instrument writes nothing. It is built from
// the parameter's current value, up to the 256-byte scratch size.
void InstrumentEffect::getParameterDisplay(std::int32_t index, char* text) {
    text[0] = '\0';
    instrument->parameterText(index, instrument->getParameter(index), text, vst::kScratchTextBytes);
}

void InstrumentEffect::getParameterName(std::int32_t index, char* text) {
    text[0] = '\0';
    ParameterInfo info;
    // The name is cut to 255 characters plus a NUL. The text stays empty when parameterInfo fails.
    if (instrument->parameterInfo(index, info)) vst::copyText(text, info.name, vst::kScratchTextBytes);
}

// ---- Rendering --------------------------------------------------------------------------

void InstrumentEffect::processReplacing(float** inputs, float** outputs, std::int32_t frames) {
    // Frames and buffers only, with no events: MIDI reaches the instrument through flushEvents.
    ProcessBlock block;
    block.frames = frames;
    block.inputs = inputs;
    block.outputs = outputs;
    instrument->process(block);
}

void InstrumentEffect::process(float** inputs, float** outputs, std::int32_t frames) {
    if (!outputs || frames <= 0) return;
    // The scratch grows only in the host's block-size calls: the audio thread never allocates.
    // A block longer than the host announced renders in pieces that fit; the events queued for
    // the block are taken by the first piece, those beyond its end at its end.
    const int inputCount = getAeffect()->numInputs;
    const bool stereo = getAeffect()->numOutputs > 1;
    // With scratchCapacity 1024 and a 3000-frame call, the pieces are 1024, 1024 and 952 frames.
    // Inputs are advanced by done, so each piece reads the frames it adds to.
    for (std::int32_t done = 0; done < frames;) {
        const std::int32_t n = std::min(frames - done, scratchCapacity);
        float* in[2] = {nullptr, nullptr};
        // At most two inputs are offered, matching the two-entry array. A null channel stays null,
        // and a null inputs array is passed on as null.
        for (int c = 0; c < inputCount && c < 2 && inputs; ++c) in[c] = inputs[c] ? inputs[c] + done : nullptr;
        float* scratch[2] = {scratchLeft.get(), scratchRight.get()};
        processReplacing(inputs ? in : nullptr, scratch, n);
        // The instrument renders replacing into scratch, and the result is added onto the host's
        // outputs. The right channel is added only when the record has more than one output.
        for (std::int32_t i = 0; i < n; ++i) outputs[0][done + i] += scratchLeft[static_cast<size_t>(i)];
        if (stereo) {
            for (std::int32_t i = 0; i < n; ++i) outputs[1][done + i] += scratchRight[static_cast<size_t>(i)];
        }
        done += n;
    }
}

// Grows only: a request of 512 while 1024 is held returns at once. Both arrays are zero-filled and
// must both succeed; otherwise whichever one was obtained is freed, and the old pair and capacity
// stay.
void InstrumentEffect::reserveScratch(std::int32_t frames) {
    if (frames <= scratchCapacity) return;
    float* left = new (std::nothrow) float[static_cast<size_t>(frames)]();
    float* right = new (std::nothrow) float[static_cast<size_t>(frames)]();
    if (left && right) {
        scratchLeft.reset(left);
        scratchRight.reset(right);
        scratchCapacity = frames;
    } else {
        delete[] left;
        delete[] right;
    }
}

void InstrumentEffect::suspend() {
    instrument->deactivate();
}

void InstrumentEffect::resume() {
    instrument->activate();
    // The MIDI request is repeated on each resume, not only in attach.
    wantEvents(1);
}

// ---- MIDI -------------------------------------------------------------------------------

void InstrumentEffect::flushEvents() {
    // An empty queue hands nothing over, so the instrument is not called.
    if (eventCount == 0) return;
    ProcessBlock block;
    block.events = events.get();
    block.eventCount = eventCount;
    instrument->process(block);
    eventCount = 0;
}

std::int32_t InstrumentEffect::processEvents(vst::VstEvents* list) {
    using Type = InstrumentEventType;
    // Null entries and non-MIDI records such as SysEx are skipped. Status is the high nibble of
    // the first byte and channel the low one: 0x93 gives status 0x90 on channel 3.
    for (std::int32_t e = 0; e < list->numEvents; ++e) {
        const vst::VstEvent* event = list->events[e];
        if (!event || event->type != vst::kEventMidi) continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        const std::int32_t offset = midi->deltaFrames;
        const std::int32_t status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
        const std::int32_t channel = static_cast<unsigned char>(midi->midiData[0]) & 0x0F;
        const std::int32_t data1 = static_cast<unsigned char>(midi->midiData[1]);
        const std::int32_t data2 = static_cast<unsigned char>(midi->midiData[2]);
        InstrumentEvent out;
        switch (status) {
            case 0x90: out = InstrumentEvent::noteOn(offset, data1, data2, channel); break;
            case 0x80: out = InstrumentEvent::noteOff(offset, data1, channel); break;
            case 0xA0: out = InstrumentEvent::midi(offset, Type::KeyPressure, data1, data2, channel); break;
            case 0xD0: out = InstrumentEvent::midi(offset, Type::ChannelPressure, 0, data1, channel); break;
            case 0xB0: out = InstrumentEvent::midi(offset, Type::Controller, data1, data2, channel); break;
            case 0xC0: out = InstrumentEvent::midi(offset, Type::ProgramChange, data1, 0, channel); break;
            case 0xE0:
                // The two 7-bit bytes are joined and centred. data1 0 with data2 64 gives 8192 -
                // 8192 = 0, and both at 127 give 8191.
                out = InstrumentEvent::midi(offset, Type::PitchBend, 0, data2 * 128 + (data1 & 0x7F) - 8192, channel);
                break;
            default: continue;  // system messages
        }
        // A full array is handed over before the next event is stored. 600 events go over as 256,
        // 256 and 88, each event keeping its deltaFrames offset.
        if (eventCount == kEventCapacity) flushEvents();
        events[static_cast<size_t>(eventCount++)] = out;
    }
    // The remainder goes over before returning, so every event reaches the instrument before the
    // next audio block. The answer is always 1.
    flushEvents();
    return 1;
}

// ---- Programs and chunks ----------------------------------------------------------------

void InstrumentEffect::setProgram(std::int32_t program) {
    instrument->setProgram(program);
}

std::int32_t InstrumentEffect::getProgram() {
    return instrument->getProgram();
}

void InstrumentEffect::setProgramName(char* name) {
    instrument->setProgramName(name);
}

void InstrumentEffect::getProgramName(char* name) {
    instrument->getProgramName(name, vst::kScratchTextBytes);
}

bool InstrumentEffect::getProgramNameIndexed(std::int32_t, std::int32_t index, char* text) {
    return instrument->getProgramNameIndexed(index, text, vst::kScratchTextBytes);
}

// The host gets the instrument's own pointer, with no copy made here. A null bytes pointer leaves
// *data unchanged while the length is still returned.
std::int32_t InstrumentEffect::getChunk(void** data, bool isPreset) {
    if (!data) return 0;
    const std::uint8_t* bytes = nullptr;
    const std::int32_t length = instrument->getState(&bytes, isPreset ? StateScope::Program : StateScope::Bank);
    if (bytes) *data = const_cast<std::uint8_t*>(bytes);
    return length;
}

std::int32_t InstrumentEffect::setChunk(void* data, std::int32_t byteSize, bool isPreset) {
    // The bytes go to the instrument as given, and 1 is answered whether or not it accepted them.
    instrument->setState(static_cast<const std::uint8_t*>(data), byteSize,
                         isPreset ? StateScope::Program : StateScope::Bank);
    return 1;
}

// ---- Rate, block size, identity ---------------------------------------------------------

void InstrumentEffect::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    instrument->setSampleRate(rate);
}

void InstrumentEffect::setBlockSize(std::int32_t size) {
    AudioEffectX::setBlockSize(size);
    // Only the scratch is clamped: a size of 200000 reserves 65536 frames, while the instrument
    // still hears 200000. process() covers longer blocks in pieces.
    reserveScratch(std::min(size, kMaxAnnouncedScratch));
    instrument->setMaxBlockSize(size);
}

void InstrumentEffect::setBlockSizeAndSampleRate(std::int32_t size, float rate) {
    // The base record's fields are written directly. setSampleRate then passes the rate to the
    // instrument, and the scratch is reserved as in setBlockSize.
    blockSize = size;
    sampleRate = rate;
    setSampleRate(rate);
    reserveScratch(std::min(size, kMaxAnnouncedScratch));
    instrument->setMaxBlockSize(size);
}

bool InstrumentEffect::getOutputProperties(std::int32_t index, vst::VstPinProperties* properties) {
    const InstrumentInfo& info = instrument->info();
    const bool stereo = info.outputChannels > 1;
    const std::int32_t pins = stereo ? 2 : 1;
    // A stereo instrument has pins 0 and 1, a mono one only pin 0, and any other index answers
    // false. Labels append the 1-based pin number, so index 1 gets 2.
    if (index < 0 || index >= pins) return false;
    std::snprintf(properties->label, sizeof properties->label, "%s %1d", info.name, index + 1);
    properties->flags = stereo ? (vst::kPinIsActive | vst::kPinIsStereo) : vst::kPinIsActive;
    return true;
}

bool InstrumentEffect::getEffectName(char* name) {
    vst::copyText(name, instrument->info().name, vst::kScratchTextBytes);
    return true;
}

bool InstrumentEffect::getProductString(char* text) {
    vst::copyText(text, instrument->info().name, vst::kScratchTextBytes);
    return true;
}

bool InstrumentEffect::getVendorString(char* text) {
    vst::copyText(text, instrument->info().vendor, vst::kScratchTextBytes);
    return true;
}

std::int32_t InstrumentEffect::getVendorVersion() {
    return instrument->info().vendorVersion;
}

std::int32_t InstrumentEffect::canDo(const char* text) {
    // Only the two MIDI receive strings answer 1; every other string answers -1.
    if (std::strcmp(text, "receiveVstEvents") == 0) return 1;
    if (std::strcmp(text, "receiveVstMidiEvent") == 0) return 1;
    return -1;
}

std::int32_t InstrumentEffect::getTailSize() {
    return instrument->tailFrames();
}

vst::intptr InstrumentEffect::vendorSpecific(std::int32_t index, vst::intptr value, void*, float) {
    if (index != kRenderQualityCall) return 0;
    const bool high = instrument->renderQuality() == RenderQuality::High;
    // kQualityAsk only reports, answering 2 for high and 1 for live. Any other value except live
    // and high answers 0 without calling the instrument. Otherwise a refusal by the instrument
    // answers 0.
    if (value == kQualityAsk) return high ? kQualityHigh : kQualityLive;
    if (value != kQualityLive && value != kQualityHigh) return 0;
    return instrument->setRenderQuality(value == kQualityHigh ? RenderQuality::High : RenderQuality::Live) ? 1 : 0;
}

void InstrumentEffect::latencyChanged() {
    // The initial delay is refreshed first, and ioChanged then lets the host reread the record.
    setInitialDelay(instrument->latency());
    ioChanged();
}
