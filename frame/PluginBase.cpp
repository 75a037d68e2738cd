// frame/PluginBase.cpp: host dispatch targets of the plug-in: parameters, programs and
// chunks, MIDI intake and the render wrappers.
#include "frame/PluginBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/CriticalSection.h"
#include "frame/ByteStream.h"
#include "frame/FpuRounding.h"
#include "frame/ParameterSet.h"
#include "frame/QueuedEvent.h"
#include "frame/SystemMessage.h"
#include "frame/vst/HostText.h"

namespace {
constexpr std::int32_t kBankHeaderBytes = 20;
constexpr std::int32_t kEntryHeaderBytes = 32;  // entry size and a 28-byte name
constexpr std::int32_t kEntryNameBytes = 28;

std::int32_t readInt32At(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                     (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

bool matchesMagic(const std::uint8_t* data, std::int64_t size, const char* magic) {
    return size >= 4 && std::memcmp(data, magic, 3) == 0 && data[3] == 0;
}
}  // namespace

PluginBase::PluginBase(vst::HostCallback audioMaster, std::int32_t programCount,
                       std::int32_t parameterCount)
    : AudioEffectX(audioMaster, programCount, parameterCount), programCount(programCount) {
    hasVu(false);
    hasClip(false);
    canProcessReplacing(true);
    programsAreChunks(true);
    scratchCapacity = kInitialScratch;
    scratchLeft.reset(new float[static_cast<size_t>(scratchCapacity)]());
    scratchRight.reset(new float[static_cast<size_t>(scratchCapacity)]());
    programSlots.resize(static_cast<size_t>(std::max(programCount, 0)));
    slotLengths.assign(programSlots.size(), 0);
}

PluginBase::~PluginBase() = default;

void PluginBase::initFrame(ParameterSet* set, bool stereoOut, const char* name,
                           const char* bank, const char* program, std::int32_t initialDelay) {
    parameterSet = set;
    stereo = stereoOut;
    vst::copyText(effectName, name, kEffectNameSize);
    std::memcpy(bankMagic, bank, 3);
    bankMagic[3] = '\0';
    std::memcpy(programMagic, program, 3);
    programMagic[3] = '\0';
    setNumOutputs(stereo ? 2 : 1);
    programNames.assign(programSlots.size() * kProgramNameSize, '\0');
    slotCapacity = 4 * set->blobSize();
    for (size_t n = 1; n <= programSlots.size(); ++n) {
        programSlots[n - 1].assign(static_cast<size_t>(set->blobSize()), 0);
        char text[kProgramNameSize];
        std::snprintf(text, sizeof text, "Init %d", static_cast<int>(n));
        set->setProgramName(text);
        vst::copyText(&programNames[(n - 1) * kProgramNameSize], text, kProgramNameSize);
        slotLengths[n - 1] = set->writeBlob(programSlots[n - 1].data(),
                                            static_cast<std::int64_t>(programSlots[n - 1].size()));
    }
    set->setProgramName("Init 1");
    setInitialDelay(initialDelay);
    setProgram(0);
    programsAreChunks(true);
    wantEvents(1);
}

// ---- Parameters -------------------------------------------------------------------------

bool PluginBase::validParameter(std::int32_t index) const {
    return parameterSet && parameterSet->isValidIndex(index);
}

void PluginBase::setParameter(std::int32_t index, float value) {
    if (!validParameter(index)) return;
    ScopedLock hold(parameterSet->getLock());
    parameterSet->parameter(index).setFromHost(value);
}

float PluginBase::getParameter(std::int32_t index) {
    return validParameter(index) ? parameterSet->parameter(index).normalized() : 0.0f;
}

void PluginBase::setParameterAutomated(std::int32_t index, float value) {
    callHost(vst::kHostAutomate, index, 0, nullptr, value);
}

void PluginBase::getParameterLabel(std::int32_t index, char* label) { label[0] = '\0'; }

void PluginBase::getParameterDisplay(std::int32_t index, char* text) {
    text[0] = '\0';
    if (validParameter(index)) parameterSet->displayText(index, text, vst::kScratchTextBytes);
}

void PluginBase::getParameterName(std::int32_t index, char* text) {
    text[0] = '\0';
    if (validParameter(index)) {
        vst::copyText(text, parameterSet->parameter(index).getName().c_str(), vst::kScratchTextBytes);
    }
}

// ---- Rendering --------------------------------------------------------------------------

void PluginBase::processReplacing(float** inputs, float** outputs, std::int32_t frames) {
    if (!parameterSet) return;
    ScopedLock hold(parameterSet->getLock());
    inProcess.store(true, std::memory_order_relaxed);
    if (!blockGate.load(std::memory_order_relaxed) && outputs && frames > 0) {
        RoundDownScope rounding;
        renderBlock(inputs, outputs, frames);
    }
    inProcess.store(false, std::memory_order_relaxed);
}

void PluginBase::process(float** inputs, float** outputs, std::int32_t frames) {
    if (!outputs || frames <= 0) return;
    // A block longer than the host announced: grow once for it plus headroom (on the audio
    // thread, as nothing else can be done), capped so the size cannot overflow; longer blocks,
    // or no memory, render in pieces that fit.
    if (frames > scratchCapacity) reserveScratch(std::min(frames, kMaxAnnouncedScratch - 1024) + 1024);
    const int inputCount = getAeffect()->numInputs;
    for (std::int32_t done = 0; done < frames;) {
        const std::int32_t n = std::min(frames - done, scratchCapacity);
        float* in[2] = {nullptr, nullptr};
        for (int c = 0; c < inputCount && c < 2 && inputs; ++c) in[c] = inputs[c] ? inputs[c] + done : nullptr;
        float* scratch[2] = {scratchLeft.get(), scratchRight.get()};
        processReplacing(inputs ? in : nullptr, scratch, n);
        for (std::int32_t i = 0; i < n; ++i) outputs[0][done + i] += scratchLeft[static_cast<size_t>(i)];
        if (stereo) {
            for (std::int32_t i = 0; i < n; ++i) outputs[1][done + i] += scratchRight[static_cast<size_t>(i)];
        }
        done += n;
    }
}

void PluginBase::reserveScratch(std::int32_t frames) {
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

void PluginBase::resume() {
    if (inProcess.load(std::memory_order_relaxed)) {
        showWarningMessage("resume() called while in process(), broken VST host", "Fatal error");
    }
    blockGate.store(true, std::memory_order_relaxed);
    wantEvents(1);
    blockGate.store(false, std::memory_order_relaxed);
}

// ---- MIDI -------------------------------------------------------------------------------

std::int32_t PluginBase::processEvents(vst::VstEvents* events) {
    for (std::int32_t e = 0; e < events->numEvents; ++e) {
        const vst::VstEvent* event = events->events[e];
        if (!event || event->type != vst::kEventMidi) continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        const std::int32_t offset = midi->deltaFrames;
        const std::int32_t status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
        const std::int32_t data1 = static_cast<unsigned char>(midi->midiData[1]);
        const std::int32_t data2 = static_cast<unsigned char>(midi->midiData[2]);
        switch (status) {
            case 0x90: eventQueue.push(offset, kEventNote, data1 & 0x7F, data2 & 0x7F); break;
            case 0x80: eventQueue.push(offset, kEventNote, data1 & 0x7F, 0); break;
            case 0xA0: eventQueue.push(offset, kEventKeyPressure, data1, data2); break;
            case 0xD0: eventQueue.push(offset, kEventChannelPressure, data1, 0); break;
            case 0xB0:
                if (data1 == 1) {
                    eventQueue.push(offset, kEventModWheel, data2, 0);
                } else if (data1 == 123 || data1 == 126) {
                    // All notes off and mono mode on also reset bend and wheel.
                    eventQueue.push(offset, kEventNote, -1, 127);
                    eventQueue.push(offset, kEventPitchBend, 0, 0);
                    eventQueue.push(offset, kEventModWheel, 0, 0);
                } else {
                    eventQueue.push(offset, kEventController, data1, data2);
                }
                break;
            case 0xC0:
                // Not queued: the switch happens before anything of this list is rendered.
                setProgram(data1 & 0x7F);
                updateDisplay();
                break;
            case 0xE0: eventQueue.push(offset, kEventPitchBend, data2 * 128 + (data1 & 0x7F) - 8192, 0); break;
            default: break;
        }
    }
    return 1;
}

// ---- Programs and chunks ----------------------------------------------------------------

const char* PluginBase::programNameAt(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(programSlots.size()) || programNames.empty()) return "";
    return &programNames[static_cast<size_t>(index) * kProgramNameSize];
}

void PluginBase::setProgram(std::int32_t program) {
    if (!parameterSet || program < 0 || program >= static_cast<std::int32_t>(programSlots.size())) return;
    // A MIDI program change runs this on the audio thread while the host may be saving or
    // loading a bank on its own thread: both walk the slots, the current index and the live
    // state, so they take turns. The lock is recursive (readBankChunk already holds it).
    ScopedLock hold(parameterSet->getLock());
    if (curProgram >= 0 && curProgram < static_cast<std::int32_t>(programSlots.size())) {
        const size_t cur = static_cast<size_t>(curProgram);
        slotLengths[cur] = parameterSet->writeBlob(programSlots[cur].data(),
                                                   static_cast<std::int64_t>(programSlots[cur].size()));
    }
    curProgram = program;
    const size_t slot = static_cast<size_t>(program);
    parameterSet->readBlob(programSlots[slot].data(), std::min(slotLengths[slot], kProgramReadLimit));
}

std::int32_t PluginBase::getProgram() {
    if (!parameterSet) return curProgram;
    ScopedLock hold(parameterSet->getLock());
    return curProgram;
}

// The program-name calls come from the host's user-interface thread while a MIDI program
// change may rewrite the current program and its live name on the audio thread: they take the
// lock so that a name is never read half-written.
void PluginBase::setProgramName(char* name) {
    if (!parameterSet) return;
    ScopedLock hold(parameterSet->getLock());
    if (curProgram >= 0 && curProgram < static_cast<std::int32_t>(programSlots.size())) {
        // The table keeps 24 characters, the live name 31.
        vst::copyText(&programNames[static_cast<size_t>(curProgram) * kProgramNameSize], name, 25);
    }
    parameterSet->setProgramName(name);
}

void PluginBase::getProgramName(char* name) {
    if (!parameterSet) {
        name[0] = '\0';
        return;
    }
    ScopedLock hold(parameterSet->getLock());
    vst::copyText(name, parameterSet->getProgramName(), vst::kScratchTextBytes);
}

bool PluginBase::getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) {
    if (index < 0 || index >= static_cast<std::int32_t>(programSlots.size()) || programNames.empty()) return false;
    ScopedLock hold(parameterSet->getLock());
    vst::copyText(text, programNameAt(index), vst::kScratchTextBytes);
    return true;
}

std::int32_t PluginBase::writeBankChunk(std::uint8_t* out) const {
    const std::int32_t blob = parameterSet->blobSize();
    const std::int32_t entry = blob + kEntryHeaderBytes;
    const std::int32_t count = static_cast<std::int32_t>(programSlots.size());
    const std::int32_t total = count * entry + kBankHeaderBytes;
    ByteStream s = ByteStream::writer(out, total);
    s.writeBytes(bankMagic, 4);
    s.writeInt32(total);
    s.writeInt32(getEditorState());
    s.writeInt32(count);
    s.writeInt32(curProgram);
    for (std::int32_t i = 0; i < count; ++i) {
        s.writeInt32(entry);
        char name[kEntryNameBytes] = {};
        vst::copyText(name, programNameAt(i), kEntryNameBytes);
        s.writeBytes(name, kEntryNameBytes);
        std::uint8_t* blobStart = out + s.position();
        if (i == curProgram) {
            parameterSet->writeBlob(blobStart, blob);
        } else {
            // A slot loaded from an older bank may hold a blob of another length: copy what
            // fits and leave zeros (an end mark) after it.
            const std::int32_t n = std::min(slotLengths[static_cast<size_t>(i)], blob);
            std::memcpy(blobStart, programSlots[static_cast<size_t>(i)].data(), static_cast<size_t>(n));
            std::memset(blobStart + n, 0, static_cast<size_t>(blob - n));
        }
        s.skip(blob);
    }
    return total;
}

std::int32_t PluginBase::getChunk(void** data, bool isPreset) {
    if (!parameterSet || !data) return 0;
    chunkBuffer.reset();
    ScopedLock hold(parameterSet->getLock());
    const std::int32_t blob = parameterSet->blobSize();
    std::int32_t length;
    if (isPreset) {
        chunkBuffer.reset(new (std::nothrow) std::uint8_t[static_cast<size_t>(2 * blob)]());
        if (!chunkBuffer) return 0;
        length = parameterSet->writeBlob(chunkBuffer.get(), 2 * blob);
    } else {
        const size_t size = programSlots.size() * static_cast<size_t>(blob + kEntryHeaderBytes) + 32;
        chunkBuffer.reset(new (std::nothrow) std::uint8_t[size]());
        if (!chunkBuffer) return 0;
        length = writeBankChunk(chunkBuffer.get());
    }
    *data = chunkBuffer.get();
    return length;
}

std::int32_t PluginBase::setChunk(void* data, std::int32_t byteSize, bool isPreset) {
    if (!parameterSet || !data || byteSize <= 0) return 1;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    ScopedLock hold(parameterSet->getLock());
    if (isPreset || matchesMagic(bytes, byteSize, programMagic)) {
        parameterSet->readBlob(bytes, byteSize);
        if (curProgram >= 0 && curProgram < static_cast<std::int32_t>(programSlots.size())) {
            vst::copyText(&programNames[static_cast<size_t>(curProgram) * kProgramNameSize],
                          parameterSet->getProgramName(), kProgramNameSize);
        }
    } else if (matchesMagic(bytes, byteSize, bankMagic)) {
        readBankChunk(bytes, byteSize);
    }
    return 1;
}

void PluginBase::readBankChunk(const std::uint8_t* data, std::int64_t size) {
    if (!parameterSet || !data || size < kBankHeaderBytes || !matchesMagic(data, size, bankMagic)) return;
    const std::int32_t count = readInt32At(data + 12);
    const std::int32_t current = readInt32At(data + 16);
    // Banks from before the editor kept anything have 0 here: the editor keeps what it shows.
    if (const std::int32_t kept = readInt32At(data + 8)) setEditorState(kept);
    const std::int32_t slots = static_cast<std::int32_t>(programSlots.size());
    // Entries are taken while they fit: inside the data, at least a header long, with a blob
    // no longer than a slot, and no more than there are slots. The first misfit ends the read.
    std::int64_t pos = kBankHeaderBytes;
    for (std::int32_t i = 0; i < count && i < slots; ++i) {
        if (size - pos < 4) break;
        const std::int32_t entry = readInt32At(data + pos);
        if (entry < kEntryHeaderBytes || entry - kEntryHeaderBytes > slotCapacity || entry > size - pos) break;
        const char* name = reinterpret_cast<const char*>(data + pos + 4);
        char* slotName = &programNames[static_cast<size_t>(i) * kProgramNameSize];
        std::memset(slotName, 0, kProgramNameSize);
        for (int c = 0; c < kEntryNameBytes - 1 && name[c]; ++c) slotName[c] = name[c];
        const std::int32_t blob = entry - kEntryHeaderBytes;
        std::vector<std::uint8_t>& slot = programSlots[static_cast<size_t>(i)];
        if (static_cast<size_t>(blob) > slot.size()) slot.resize(static_cast<size_t>(blob));
        std::memcpy(slot.data(), data + pos + kEntryHeaderBytes, static_cast<size_t>(blob));
        slotLengths[static_cast<size_t>(i)] = blob;
        pos += entry;
    }
    const std::int32_t previous = curProgram;
    curProgram = -1;  // the live state belongs to the old bank: do not save it over a slot
    if (current >= 0 && current < slots) {
        setProgram(current);
    } else if (previous >= 0 && previous < slots) {
        setProgram(previous);
    } else {
        setProgram(0);
    }
}

// ---- Identity and capabilities ----------------------------------------------------------

void PluginBase::setSampleRate(float rate) { AudioEffectX::setSampleRate(rate); }

void PluginBase::setBlockSize(std::int32_t size) {
    AudioEffectX::setBlockSize(size);
    reserveScratch(std::min(size, kMaxAnnouncedScratch));
}

void PluginBase::setBlockSizeAndSampleRate(std::int32_t size, float rate) {
    blockSize = size;
    sampleRate = rate;
    setSampleRate(rate);
    reserveScratch(std::min(size, kMaxAnnouncedScratch));
}

bool PluginBase::getOutputProperties(std::int32_t index, vst::VstPinProperties* properties) {
    const std::int32_t pins = stereo ? 2 : 1;
    if (index < 0 || index >= pins) return false;
    std::snprintf(properties->label, sizeof properties->label, "%s %1d", effectName, index + 1);
    properties->flags = stereo ? (vst::kPinIsActive | vst::kPinIsStereo) : vst::kPinIsActive;
    return true;
}

bool PluginBase::getEffectName(char* name) {
    vst::copyText(name, effectName, vst::kScratchTextBytes);
    return true;
}

bool PluginBase::getProductString(char* text) {
    vst::copyText(text, effectName, vst::kScratchTextBytes);
    return true;
}

bool PluginBase::getVendorString(char* text) {
    vst::copyText(text, "Tollan @ Wistbrook", vst::kScratchTextBytes);
    return true;
}

std::int32_t PluginBase::canDo(const char* text) {
    if (std::strcmp(text, "receiveVstEvents") == 0) return 1;
    if (std::strcmp(text, "receiveVstMidiEvent") == 0) return 1;
    return -1;
}
