// frame/PluginBase.cpp: the instrument core: parameters, programs and chunks, event intake
// and the render wrapper.
#include "frame/PluginBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/CriticalSection.h"
#include "base/EditorPort.h"
#include "frame/ByteStream.h"
#include "frame/InstrumentHost.h"
#include "frame/ParameterSet.h"
#include "frame/QueuedEvent.h"
#include "frame/SystemMessage.h"

namespace {
constexpr std::int32_t kBankHeaderBytes = 20;
constexpr std::int32_t kEntryHeaderBytes = 32;  // entry size and a 28-byte name
constexpr std::int32_t kEntryNameBytes = 28;
constexpr std::int32_t kScratchTextBytes = 256;  // what the text calls fill before cutting

std::int32_t readInt32At(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

bool matchesMagic(const std::uint8_t* data, std::int64_t size, const char* magic) {
    return size >= 4 && std::memcmp(data, magic, 3) == 0 && data[3] == 0;
}

// Copies at most capacity - 1 characters of source and a NUL. capacity > 0; source may be null.
void copyText(char* dest, const char* source, int capacity) {
    int i = 0;
    if (source) {
        for (; i < capacity - 1 && source[i]; ++i) dest[i] = source[i];
    }
    dest[i] = '\0';
}

constexpr std::int32_t fourCc(char a, char b, char c, char d) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(b) << 16) |
                                     (static_cast<std::uint32_t>(c) << 8) | static_cast<std::uint32_t>(d));
}
}  // namespace

PluginBase::PluginBase(InstrumentHost* host, std::int32_t programCount, std::int32_t parameterCount)
    : host(host),
      programCountValue(programCount) {
    identity.name = effectName;
    identity.vendor = kVendorName;
    identity.version = kVersionText;
    identity.vendorVersion = kVendorVersion;
    identity.uniqueId = fourCc('N', 'o', 'E', 'f');
    identity.inputChannels = 1;
    identity.outputChannels = 2;
    (void)parameterCount;  // the set added by initFrame is the table
    programSlots.resize(static_cast<size_t>(std::max(programCount, 0)));
    slotLengths.assign(programSlots.size(), 0);
}

PluginBase::~PluginBase() = default;

void PluginBase::initFrame(ParameterSet* set, bool stereoOut, const char* name, const char* bank, const char* program,
                           std::int32_t initialDelay) {
    parameterSet = set;
    stereo = stereoOut;
    copyText(effectName, name, kEffectNameSize);
    std::memcpy(bankMagic, bank, 3);
    bankMagic[3] = '\0';
    std::memcpy(programMagic, program, 3);
    programMagic[3] = '\0';
    identity.outputChannels = stereo ? 2 : 1;
    programNames.assign(programSlots.size() * kProgramNameSize, '\0');
    slotCapacity = 4 * set->blobSize();
    for (size_t n = 1; n <= programSlots.size(); ++n) {
        programSlots[n - 1].assign(static_cast<size_t>(set->blobSize()), 0);
        char text[kProgramNameSize];
        std::snprintf(text, sizeof text, "Init %d", static_cast<int>(n));
        set->setProgramName(text);
        copyText(&programNames[(n - 1) * kProgramNameSize], text, kProgramNameSize);
        slotLengths[n - 1] =
            set->writeBlob(programSlots[n - 1].data(), static_cast<std::int64_t>(programSlots[n - 1].size()));
    }
    set->setProgramName("Init 1");
    setLatency(initialDelay);
    setProgram(0);
}

// ---- Parameters -------------------------------------------------------------------------

bool PluginBase::validParameter(std::int32_t index) const {
    return parameterSet && parameterSet->isValidIndex(index);
}

std::int32_t PluginBase::parameterCount() const {
    return parameterSet ? parameterSet->count() : 0;
}

bool PluginBase::parameterInfo(std::int32_t index, ParameterInfo& out) const {
    if (!validParameter(index)) return false;
    const Parameter& p = parameterSet->parameter(index);
    ParameterInfo info;
    info.id = index;
    copyText(info.name, p.getName().c_str(), ParameterInfo::kNameBytes);
    info.minimum = p.getMinimum();
    info.maximum = p.getMaximum();
    info.defaultValue = p.getDefault();
    info.steps = p.isStepped() ? static_cast<std::int32_t>(p.getMaximum() - p.getMinimum()) : 0;
    // The reserved slots keep the table's layout; their names start with "-Dummy".
    info.hidden = p.getName().compare(0, 6, "-Dummy") == 0;
    info.automatable = !info.hidden;
    out = info;
    return true;
}

float PluginBase::getParameter(std::int32_t index) const {
    return validParameter(index) ? parameterSet->parameter(index).normalized() : 0.0f;
}

void PluginBase::setParameter(std::int32_t index, float value) {
    if (!validParameter(index)) return;
    ScopedLock hold(parameterSet->getLock());
    parameterSet->parameter(index).setFromHost(value);
}

bool PluginBase::parameterText(std::int32_t index, float normalized, char* text, std::int32_t size) const {
    if (!text || size <= 0) return false;
    text[0] = '\0';
    if (!validParameter(index)) return false;
    char scratch[kScratchTextBytes];
    // The value the parameter would hold once stored: its step, in fixed point.
    const Parameter& p = parameterSet->parameter(index);
    float x = normalized;
    if (p.isStepped()) x = p.quantize(!(x > 0.0f) ? 0.0f : (x < 1.0f ? x : 1.0f));
    x = static_cast<float>(Parameter::toFixed(x)) / static_cast<float>(Parameter::kFixedOne);
    parameterSet->formatValue(index, x, scratch, sizeof scratch);
    copyText(text, scratch, size);
    return true;
}

bool PluginBase::parameterValue(std::int32_t index, const char* text, float& normalized) const {
    if (!validParameter(index) || !text) return false;
    const Parameter& p = parameterSet->parameter(index);
    char shown[kScratchTextBytes];
    // Words (and numbers) of a stepped parameter: the step that shows exactly this text.
    const auto steps = static_cast<std::int32_t>(p.getMaximum() - p.getMinimum());
    if (p.isStepped() && steps > 0) {
        for (std::int32_t k = 0; k <= steps; ++k) {
            const float x = static_cast<float>(k) / static_cast<float>(steps);
            if (parameterText(index, x, shown, sizeof shown) && std::strcmp(shown, text) == 0) {
                normalized = x;
                return true;
            }
        }
    }
    // Otherwise a number as the display shows it. The display is a rising or falling function
    // of the value (plain, a time, a power of ten, a drive), so bisection finds the value that
    // shows the nearest number.
    const auto number = [](const char* t, double& out) {
        char* end = nullptr;
        out = std::strtod(t, &end);
        if (end == t || !std::isfinite(out)) return false;
        while (*end == ' ') ++end;
        return *end == '\0';
    };
    const auto shownAt = [&](float x, double& out) {
        return parameterText(index, x, shown, sizeof shown) && number(shown, out);
    };
    double target = 0.0, low = 0.0, high = 0.0;
    if (!number(text, target) || !shownAt(0.0f, low) || !shownAt(1.0f, high)) return false;
    const bool rising = high >= low;
    // Beyond what the display reaches: that end.
    if ((target >= high) == rising || target == high) {
        normalized = 1.0f;
        return true;
    }
    if ((target <= low) == rising || target == low) {
        normalized = 0.0f;
        return true;
    }
    float below = 0.0f, above = 1.0f;  // shows at most / more than the target (rising)
    for (int i = 0; i < 30 && above - below > 1.0f / static_cast<float>(Parameter::kFixedOne); ++i) {
        const float mid = 0.5f * (below + above);
        double v = 0.0;
        if (!shownAt(mid, v)) return false;
        if ((v <= target) == rising) below = mid;
        else above = mid;
    }
    double atBelow = 0.0, atAbove = 0.0;
    shownAt(below, atBelow);
    shownAt(above, atAbove);
    normalized = std::fabs(atBelow - target) <= std::fabs(atAbove - target) ? below : above;
    return true;
}

// ---- Rendering --------------------------------------------------------------------------

void PluginBase::activate() {
    if (inProcess.load(std::memory_order_relaxed)) {
        showWarningMessage("resume() called while in process(), broken VST host", "Fatal error");
    }
    blockGate.store(true, std::memory_order_relaxed);
    blockGate.store(false, std::memory_order_relaxed);
    active.store(true, std::memory_order_relaxed);
}

void PluginBase::process(ProcessBlock& block) {
    block.noteEndCount = 0;
    if (!parameterSet) return;
    ScopedLock hold(parameterSet->getLock());
    inProcess.store(true, std::memory_order_relaxed);
    const std::int32_t frames = std::max(block.frames, 0);
    const bool rendering = !blockGate.load(std::memory_order_relaxed) && block.outputs && frames > 0;
    // Parameter changes split the block, so each applies at its frame; everything else is
    // queued relative to the part it falls in.
    std::int32_t start = 0;
    for (std::int32_t i = 0; i < block.eventCount && block.events; ++i) {
        const InstrumentEvent& e = block.events[i];
        if (frames == 0) {
            takeEvent(e, e.frame);  // zero frames: offsets stay as given, for the next block
            continue;
        }
        const std::int32_t at = std::clamp(e.frame, start, frames - 1);
        if (e.type == InstrumentEventType::ParameterChange && at > start && rendering) {
            renderPart(block, start, at);
            start = at;
        }
        const bool note =
            e.type != InstrumentEventType::ParameterChange && e.type != InstrumentEventType::ProgramChange;
        if (note && !rendering) continue;  // nothing will render them
        takeEvent(e, at - start);
    }
    if (rendering) renderPart(block, start, frames);
    inProcess.store(false, std::memory_order_relaxed);
}

void PluginBase::renderPart(ProcessBlock& block, std::int32_t start, std::int32_t end) {
    if (end <= start) return;
    if (start == 0) {
        renderBlock(block.inputs, block.outputs, end);
    } else {
        const float* in[2] = {nullptr, nullptr};
        if (block.inputs) {
            for (int c = 0; c < 2; ++c) in[c] = block.inputs[c] ? block.inputs[c] + start : nullptr;
        }
        float* out[2] = {block.outputs[0] + start, block.outputs[1] + start};
        renderBlock(block.inputs ? in : nullptr, out, end - start);
    }
    if (notes.size() > 0) {
        notes.collect([this](std::int32_t key) { return isKeySounding(key); }, end - 1, block.noteEnds,
                      block.noteEndCapacity, block.noteEndCount);
    }
}

void PluginBase::takeEvent(const InstrumentEvent& e, std::int32_t offset) {
    switch (e.type) {
        case InstrumentEventType::NoteOn:
            eventQueue.push(offset, kEventNote, e.key & 0x7F, e.velocity & 0x7F);
            if ((e.velocity & 0x7F) != 0) {
                notes.noteOn(e.key & 0x7F, e.channel, e.noteId);
            } else {
                notes.noteOff(e.key & 0x7F, e.channel, e.noteId);
            }
            break;
        case InstrumentEventType::NoteOff:
            eventQueue.push(offset, kEventNote, e.key & 0x7F, 0);
            notes.noteOff(e.key & 0x7F, e.channel, e.noteId);
            break;
        case InstrumentEventType::KeyPressure: eventQueue.push(offset, kEventKeyPressure, e.key, e.value); break;
        case InstrumentEventType::ChannelPressure: eventQueue.push(offset, kEventChannelPressure, e.value, 0); break;
        case InstrumentEventType::Controller:
            if (e.number == 1) {
                eventQueue.push(offset, kEventModWheel, e.value, 0);
            } else if (e.number == 123 || e.number == 126) {
                // All notes off and mono mode on also reset bend and wheel.
                eventQueue.push(offset, kEventNote, -1, 127);
                eventQueue.push(offset, kEventPitchBend, 0, 0);
                eventQueue.push(offset, kEventModWheel, 0, 0);
                notes.releaseAll();
            } else {
                eventQueue.push(offset, kEventController, e.number, e.value);
            }
            break;
        case InstrumentEventType::ProgramChange:
            // Not queued: the switch happens before anything of this block is rendered.
            setProgram(e.number & 0x7F);
            if (host) host->parametersChanged();
            break;
        case InstrumentEventType::PitchBend: eventQueue.push(offset, kEventPitchBend, e.value, 0); break;
        case InstrumentEventType::ParameterChange:
            if (validParameter(e.number) && !std::isnan(e.normalized)) {
                parameterSet->parameter(e.number).setFromHost(e.normalized);
            }
            break;
        default: break;
    }
}

// ---- Editor -----------------------------------------------------------------------------

bool PluginBase::getEditorSize(std::int32_t& width, std::int32_t& height) {
    EditorRect* rect = nullptr;
    if (!editorPort || !editorPort->getRect(&rect) || !rect) return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

bool PluginBase::openEditor(void* parent) {
    return editorPort && editorPort->open(parent);
}

void PluginBase::closeEditor() {
    if (editorPort) editorPort->close();
}

void PluginBase::editorIdle() {
    if (editorPort) editorPort->idle();
}

void PluginBase::setEditor(EditorPort* editor) {
    editorPort = editor;
    if (editorPort) editorPort->setEditorHost(&resizeLink);
}

bool PluginBase::setEditorScale(double scale) {
    return editorPort && editorPort->setContentScale(scale);
}

bool PluginBase::ResizeLink::requestEditorResize(std::int32_t width, std::int32_t height) {
    return owner.host && owner.host->requestEditorResize(width, height);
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
        slotLengths[cur] =
            parameterSet->writeBlob(programSlots[cur].data(), static_cast<std::int64_t>(programSlots[cur].size()));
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
void PluginBase::setProgramName(const char* name) {
    if (!name) return;
    if (!parameterSet) return;
    ScopedLock hold(parameterSet->getLock());
    if (curProgram >= 0 && curProgram < static_cast<std::int32_t>(programSlots.size())) {
        // The table keeps 24 characters, the live name 31.
        copyText(&programNames[static_cast<size_t>(curProgram) * kProgramNameSize], name, 25);
    }
    parameterSet->setProgramName(name);
}

void PluginBase::getProgramName(char* text, std::int32_t size) {
    if (!text || size <= 0) return;
    if (!parameterSet) {
        text[0] = '\0';
        return;
    }
    ScopedLock hold(parameterSet->getLock());
    copyText(text, parameterSet->getProgramName(), size);
}

bool PluginBase::getProgramNameIndexed(std::int32_t index, char* text, std::int32_t size) {
    if (index < 0 || index >= static_cast<std::int32_t>(programSlots.size()) || programNames.empty()) return false;
    if (!text || size <= 0 || !parameterSet) return false;
    ScopedLock hold(parameterSet->getLock());
    copyText(text, programNameAt(index), size);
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
        copyText(name, programNameAt(i), kEntryNameBytes);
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

std::int32_t PluginBase::getState(const std::uint8_t** data, StateScope scope) {
    if (!parameterSet || !data) return 0;
    const bool isPreset = scope == StateScope::Program;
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

void PluginBase::setState(const std::uint8_t* bytes, std::int32_t byteSize, StateScope scope) {
    if (!parameterSet || !bytes || byteSize <= 0) return;
    const bool isPreset = scope == StateScope::Program;
    ScopedLock hold(parameterSet->getLock());
    if (isPreset || matchesMagic(bytes, byteSize, programMagic)) {
        parameterSet->readBlob(bytes, byteSize);
        if (curProgram >= 0 && curProgram < static_cast<std::int32_t>(programSlots.size())) {
            copyText(&programNames[static_cast<size_t>(curProgram) * kProgramNameSize], parameterSet->getProgramName(),
                     kProgramNameSize);
        }
    } else if (matchesMagic(bytes, byteSize, bankMagic)) {
        readBankChunk(bytes, byteSize);
    }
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
