// frame/clap/ClapAdapter.cpp: the CLAP plug-in record around the instrument.
#include "frame/clap/ClapAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frame/Instrument.h"
#include "frame/clap/ClapEditor.h"
#include "frame/clap/ClapParameterMap.h"

namespace {

// The two audio ports get different ids, 0 for the output and 1 for the external input; the single
// note port has its own 0.
constexpr clap::Id kOutputPortId = 0;
constexpr clap::Id kInputPortId = 1;
constexpr clap::Id kNotePortId = 0;
// State larger than this is not ours: the bank chunk is a few hundred kilobytes.
constexpr std::uint64_t kMaxStateBytes = 64u << 20;

// Null when the host has no getExtension or offers nothing under id. The caller must pair T with
// the record that id names, since the cast cannot check it.
template <class T>
const T* hostExtension(const clap::Host* host, const char* id) {
    if (!host || !host->getExtension) return nullptr;
    return static_cast<const T*>(host->getExtension(host, id));
}

void copyName(char* destination, const char* name) {
    // strncpy leaves no terminator when name fills all 255 bytes; the next line always writes one
    // at 255, so a longer name is cut to 255 characters.
    std::strncpy(destination, name, clap::kNameSize - 1);
    destination[clap::kNameSize - 1] = '\0';
}

// The header for an outgoing event: size is the whole record's size, the space is the core space,
// and flags are 0.
clap::EventHeader header(std::uint32_t size, std::uint32_t time, std::uint16_t type) {
    clap::EventHeader h{};
    h.size = size;
    h.time = time;
    h.spaceId = clap::kCoreEventSpace;
    h.type = type;
    h.flags = 0;
    return h;
}

// CLAP velocity 0-1 on the MIDI scale. A note-on of velocity 0 is still a note.
std::int32_t midiVelocity(double velocity) {
    // !(v > 0) catches zero, negatives and NaN at once, since any comparison with NaN is false.
    if (!(velocity > 0.0)) return 1;  // NaN too
    // 0.5 × 127 = 63.5 rounds to 64. 0.003 gives 0.381, which rounds to 0 and clamps to 1. 1.2
    // gives 152, which clamps to 127.
    const long v = std::lround(velocity * 127.0);
    return static_cast<std::int32_t>(std::clamp<long>(v, 1, 127));
}

// Equal frames keep their order. Insertion sort: lists arrive sorted, or nearly.
void sortByFrame(InstrumentEvent* events, std::int32_t count) {
    // Stable: an element moves left only past strictly larger frames, so same-frame events keep
    // the host's order. Input that is already sorted costs one comparison per element.
    for (std::int32_t i = 1; i < count; ++i) {
        if (events[i].frame >= events[i - 1].frame) continue;
        const InstrumentEvent moving = events[i];
        std::int32_t j = i;
        for (; j > 0 && events[j - 1].frame > moving.frame; --j) events[j] = events[j - 1];
        events[j] = moving;
    }
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------

ClapAdapter::ClapAdapter(const clap::Host* h, const clap::PluginDescriptor* descriptor, Factory f)
    : host(h),
      factory(f) {
    // record is the Plugin the host holds. Its function pointers are the static members below, and
    // each one finds this object again through pluginData.
    record.desc = descriptor;
    record.pluginData = this;
    record.init = &init;
    record.destroy = &destroy;
    record.activate = &activate;
    record.deactivate = &deactivate;
    record.startProcessing = &startProcessing;
    record.stopProcessing = &stopProcessing;
    record.reset = &reset;
    record.process = &process;
    record.getExtension = &getExtension;
    record.onMainThread = &onMainThread;
}

// The editor was built from *instrument, so it goes while the instrument still exists.
ClapAdapter::~ClapAdapter() {
    editor.reset();  // closes the window before the instrument goes
    instrument.reset();
}

const clap::Plugin* ClapAdapter::create(const clap::Host* host, const clap::PluginDescriptor* descriptor,
                                        Factory factory) {
    // No instance for a missing host or factory, or for a host whose major version is below 1.
    if (!host || !factory || !clap::isCompatible(host->clapVersion)) return nullptr;
    // nothrow: out of memory hands null to the host instead of throwing across the C boundary.
    auto* adapter = new (std::nothrow) ClapAdapter(host, descriptor, factory);
    return adapter ? &adapter->record : nullptr;
}

// pluginData was set to this in the constructor. A null plugin gives null, which every entry point
// checks.
ClapAdapter* ClapAdapter::self(const clap::Plugin* plugin) {
    return plugin ? static_cast<ClapAdapter*>(plugin->pluginData) : nullptr;
}

bool CLAPCALL ClapAdapter::init(const clap::Plugin* plugin) {
    ClapAdapter* a = self(plugin);
    // A second init after success returns true without rebuilding anything.
    if (!a || a->instrument) return a != nullptr;
    try {
        // The factory receives the adapter itself, whose edit and change callbacks at the end of
        // this file the instrument then calls.
        a->instrument.reset(a->factory(a));
        if (!a->instrument) return false;
        a->parameters = std::make_unique<ClapParameterMap>(*a->instrument);
        a->editor = std::make_unique<ClapEditor>(*a->instrument, a->host,
                                                 hostExtension<clap::HostTimerSupport>(a->host, clap::kExtTimerSupport),
                                                 hostExtension<clap::HostGui>(a->host, clap::kExtGui), kTimerPeriodMs);
        // Sized once here, so process fills fixed slots and never allocates.
        a->events.resize(kEventCapacity);
        a->noteEnds.resize(kNoteEndCapacity);
    } catch (...) {
        return false;  // out of memory; the host destroys us
    }
    // Looked up after the instrument exists. A missing extension stays null, and each use below
    // checks it.
    a->hostParams = hostExtension<clap::HostParams>(a->host, clap::kExtParams);
    a->hostLatency = hostExtension<clap::HostLatency>(a->host, clap::kExtLatency);
    a->hostState = hostExtension<clap::HostState>(a->host, clap::kExtState);
    a->hostThreadCheck = hostExtension<clap::HostThreadCheck>(a->host, clap::kExtThreadCheck);
    // Finds the parameter by its display name "Voices" and keeps its id for voiceInfo; if names
    // repeat, the last match wins.
    for (std::uint32_t p = 0; p < a->parameters->count(); ++p) {
        if (std::strcmp(a->parameters->row(p)->name, "Voices") == 0) a->voicesIndex = a->parameters->row(p)->id;
    }
    return true;
}

void CLAPCALL ClapAdapter::destroy(const clap::Plugin* plugin) {
    // The destructor then closes the editor before releasing the instrument.
    delete self(plugin);
}

// ---- Activation --------------------------------------------------------------------------

void ClapAdapter::applyPendingQuality() {
    // pendingQuality holds a render mode, or -1 for none; resetting it to -1 means a mode is
    // applied once.
    if (pendingQuality < 0) return;
    instrument->setRenderQuality(pendingQuality == clap::CLAP_RENDER_OFFLINE ? RenderQuality::High
                                                                             : RenderQuality::Live);
    pendingQuality = -1;
}

bool CLAPCALL ClapAdapter::activate(const clap::Plugin* plugin, double rateHz, std::uint32_t, std::uint32_t maxFrames) {
    ClapAdapter* a = self(plugin);
    // A second activate while already active is refused.
    if (!a || !a->instrument || a->active) return false;
    if (!std::isfinite(rateHz) || rateHz < 1.0) return false;
    // A maxFrames of 0 gives kMaxPiece, and one below kMaxPiece is kept. A larger one is capped,
    // and process then splits its blocks into pieces of this length.
    const std::uint32_t piece = maxFrames == 0 ? kMaxPiece : std::min(maxFrames, kMaxPiece);
    try {
        // Each buffer holds two channels back to back, left at 0 and right at piece, as
        // renderPiece slices them.
        a->inputCopy.assign(2 * static_cast<std::size_t>(piece), 0.0f);
        a->outputSpare.assign(2 * static_cast<std::size_t>(piece), 0.0f);
    } catch (...) {
        return false;
    }
    a->maxPiece = piece;
    // The quality is set before activateWith because it changes the latency, which the host may
    // learn only across an activation.
    a->applyPendingQuality();
    a->instrument->activateWith(rateHz, static_cast<std::int32_t>(piece));
    a->active = true;
    const auto latencyNow = static_cast<std::uint32_t>(std::max(a->instrument->latency(), 0));
    // The host hears about latency only when it differs from the last value reported; a negative
    // latency counts as 0.
    if (latencyNow != a->reportedLatency && a->hostLatency) a->hostLatency->changed(a->host);
    a->reportedLatency = latencyNow;
    return true;
}

void CLAPCALL ClapAdapter::deactivate(const clap::Plugin* plugin) {
    ClapAdapter* a = self(plugin);
    if (!a || !a->active) return;
    a->instrument->deactivate();
    a->active = false;
}

bool CLAPCALL ClapAdapter::startProcessing(const clap::Plugin* plugin) {
    const ClapAdapter* a = self(plugin);
    // Processing can start only while active; stopProcessing has nothing to undo.
    return a && a->active;
}

void CLAPCALL ClapAdapter::stopProcessing(const clap::Plugin*) {}

void CLAPCALL ClapAdapter::reset(const clap::Plugin* plugin) {
    ClapAdapter* a = self(plugin);
    if (!a || !a->active) return;
    // The instrument has no instant silence: all notes off releases every voice and puts the
    // bend and the wheel back at rest.
    InstrumentEvent allOff = InstrumentEvent::midi(0, InstrumentEventType::Controller, 123, 0);
    ProcessBlock block;
    block.events = &allOff;
    block.eventCount = 1;
    a->instrument->process(block);
}

// ---- Processing --------------------------------------------------------------------------

bool ClapAdapter::translate(const clap::EventHeader& h, std::int32_t frame, InstrumentEvent& e) const {
    // e is written only on a true return: every false path leaves before assigning.
    if (h.spaceId != clap::kCoreEventSpace) return false;
    switch (h.type) {
        case clap::kEventNoteOn:
        case clap::kEventNoteOff:
        case clap::kEventNoteChoke: {
            // The size is checked before the cast, so a short record is never read past its end.
            if (h.size < sizeof(clap::EventNote)) return false;
            const auto& n = reinterpret_cast<const clap::EventNote&>(h);
            // Channels outside 0-15, the wildcard -1 included, go to channel 0.
            const std::int32_t channel = n.channel >= 0 && n.channel < 16 ? n.channel : 0;
            if (n.key < 0 || n.key > 127) {
                // A note-off or choke for every key (a wildcard): all notes off. A note-on
                // needs its key.
                if (h.type == clap::kEventNoteOn || n.key != -1) return false;
                e = InstrumentEvent::midi(frame, InstrumentEventType::Controller, 123, 0, channel);
                return true;
            }
            // The instrument has no choke of its own: the voice releases as on a note-off.
            if (h.type == clap::kEventNoteOn)
                e = InstrumentEvent::noteOn(frame, n.key, midiVelocity(n.velocity), channel, n.noteId);
            else e = InstrumentEvent::noteOff(frame, n.key, channel, n.noteId);
            return true;
        }
        case clap::kEventMidi: {
            if (h.size < sizeof(clap::EventMidi)) return false;
            const auto& m = reinterpret_cast<const clap::EventMidi&>(h);
            // The low nibble is the channel and the high nibble the message type; data bytes are
            // masked to 7 bits. 0x93 0x3C 0x64 becomes a note-on on channel 3, key 60, velocity
            // 100.
            const std::int32_t channel = m.data[0] & 0x0F;
            const std::int32_t d1 = m.data[1] & 0x7F, d2 = m.data[2] & 0x7F;
            switch (m.data[0] & 0xF0) {
                // The MIDI velocity passes through as it is, 0 included.
                case 0x90: e = InstrumentEvent::noteOn(frame, d1, d2, channel); return true;
                case 0x80: e = InstrumentEvent::noteOff(frame, d1, channel); return true;
                case 0xA0:
                    e = InstrumentEvent::midi(frame, InstrumentEventType::KeyPressure, d1, d2, channel);
                    return true;
                case 0xB0:
                    e = InstrumentEvent::midi(frame, InstrumentEventType::Controller, d1, d2, channel);
                    return true;
                case 0xC0:
                    e = InstrumentEvent::midi(frame, InstrumentEventType::ProgramChange, d1, 0, channel);
                    return true;
                case 0xD0:
                    e = InstrumentEvent::midi(frame, InstrumentEventType::ChannelPressure, d1, 0, channel);
                    return true;
                case 0xE0:
                    // 14-bit bend centred on 0: d1 0, d2 64 gives 64 × 128 - 8192 = 0; 127, 127
                    // gives 8191; 0, 0 gives -8192.
                    e = InstrumentEvent::midi(frame, InstrumentEventType::PitchBend, 0, d2 * 128 + d1 - 8192, channel);
                    return true;
                default: return false;  // running status, system messages
            }
        }
        case clap::kEventParamValue: {
            if (h.size < sizeof(clap::EventParamValue)) return false;
            const auto& p = reinterpret_cast<const clap::EventParamValue&>(h);
            // A host id unknown to the map drops the event.
            const ParameterInfo* row = parameters->rowFor(p.paramId);
            if (!row) return false;
            const float normalized = ClapParameterMap::normalized(*row, p.value);
            if (normalized < 0.0f) return false;  // NaN moves nothing
            // The host sends plain values; the instrument gets a normalized one, addressed by
            // row->id.
            e = InstrumentEvent::parameterChange(frame, row->id, normalized);
            return true;
        }
        default: return false;  // modulation, expressions, transport, sysex: not used
    }
}

bool ClapAdapter::push(const clap::OutputEvents* out, const clap::EventHeader& event) {
    // False for an absent list or tryPush, or when the host refuses; callers ignore the result, so
    // a refused event is not sent.
    return out && out->tryPush && out->tryPush(out, &event);
}

// Drains everything the editor queued, oldest first, stamping each event with time. Values go out
// in the plain range, gestures as begin or end, and an index unknown to the map is skipped.
void ClapAdapter::pushEdits(const clap::OutputEvents* out, std::uint32_t time) {
    ClapEditQueue::Edit edit;
    while (edits.pop(edit)) {
        const ParameterInfo* row = parameters->rowFor(static_cast<clap::Id>(edit.index));
        if (!row) continue;
        if (edit.kind == ClapEditQueue::Kind::Value) {
            clap::EventParamValue v{};
            v.header = header(sizeof v, time, clap::kEventParamValue);
            v.paramId = static_cast<clap::Id>(row->id);
            v.noteId = -1;
            v.portIndex = -1;
            v.channel = -1;
            v.key = -1;
            v.value = ClapParameterMap::plain(*row, edit.normalized);
            push(out, v.header);
        } else {
            clap::EventParamGesture g{};
            g.header = header(
                sizeof g, time,
                edit.kind == ClapEditQueue::Kind::Begin ? clap::kEventParamGestureBegin : clap::kEventParamGestureEnd);
            g.paramId = static_cast<clap::Id>(row->id);
            push(out, g.header);
        }
    }
    if (edits.takeLost()) {
        // Gestures were lost on the way: the host reads every value again instead.
        rescanValues.store(true, std::memory_order_release);
        host->requestCallback(host);
    }
}

void ClapAdapter::renderPiece(std::uint32_t start, std::uint32_t frames, float* const* outputs,
                              const float* const* inputs, const clap::OutputEvents* out) {
    // Events carry frames relative to start, as process computed them.
    sortByFrame(events.data(), eventCount);
    float* spare[2] = {outputSpare.data(), outputSpare.data() + maxPiece};
    // A missing output channel renders into the spare buffer, and those samples are discarded.
    float* target[2] = {outputs[0] ? outputs[0] + start : spare[0], outputs[1] ? outputs[1] + start : spare[1]};
    // Copies: a host may hand the same buffer as input and output.
    float* copy[2] = {inputCopy.data(), inputCopy.data() + maxPiece};
    for (int c = 0; c < 2; ++c) {
        // A missing input channel reads as zeros; a mono input was already given to both channels.
        if (inputs[c]) std::memcpy(copy[c], inputs[c] + start, sizeof(float) * frames);
        else std::fill(copy[c], copy[c] + frames, 0.0f);
    }
    ProcessBlock block;
    block.frames = static_cast<std::int32_t>(frames);
    block.events = events.data();
    block.eventCount = eventCount;
    block.inputs = copy;
    block.outputs = target;
    block.noteEnds = noteEnds.data();
    block.noteEndCapacity = kNoteEndCapacity;
    instrument->process(block);
    // Cleared because the instrument has consumed every event, so the next piece starts empty.
    eventCount = 0;
    for (std::int32_t i = 0; i < block.noteEndCount; ++i) {
        const NoteEnd& end = noteEnds[static_cast<std::size_t>(i)];
        clap::EventNote n{};
        // At start 512 with 512 frames, an end at frame 600 clamps to 511 and goes out at 1023; a
        // negative frame goes out at 512. A zero-frame piece puts everything at start.
        const std::uint32_t at = start + static_cast<std::uint32_t>(std::clamp<std::int32_t>(
                                             end.frame, 0, block.frames > 0 ? block.frames - 1 : 0));
        n.header = header(sizeof n, at, clap::kEventNoteEnd);
        n.noteId = end.noteId;
        n.portIndex = static_cast<std::int16_t>(kNotePortId);
        n.channel = end.channel;
        n.key = end.key;
        n.velocity = 0.0;
        push(out, n.header);
    }
}

std::int32_t CLAPCALL ClapAdapter::process(const clap::Plugin* plugin, const clap::Process* p) {
    ClapAdapter* a = self(plugin);
    if (!a || !p) return clap::kProcessError;
    const std::uint32_t frames = p->framesCount;
    // The main output: two channels where the host gives them; any missing one is rendered into
    // a spare buffer and dropped. A single channel gets the left.
    float* outputs[2] = {nullptr, nullptr};
    if (p->audioOutputsCount >= 1 && p->audioOutputs && p->audioOutputs[0].data32) {
        const clap::AudioBuffer& b = p->audioOutputs[0];
        if (b.channelCount >= 1) outputs[0] = b.data32[0];
        if (b.channelCount >= 2) outputs[1] = b.data32[1];
    }
    // The external input is optional: no buffer, or a missing channel, is silence.
    const float* inputs[2] = {nullptr, nullptr};
    if (p->audioInputsCount >= 1 && p->audioInputs && p->audioInputs[0].data32) {
        const clap::AudioBuffer& b = p->audioInputs[0];
        // A mono input feeds both channels; a second channel then replaces the right one.
        if (b.channelCount >= 1) inputs[0] = inputs[1] = b.data32[0];
        if (b.channelCount >= 2) inputs[1] = b.data32[1];
    }
    // While inactive the outputs are silenced and the block is reported as an error.
    if (!a->active) {
        for (float* o : outputs)
            if (o) std::fill(o, o + frames, 0.0f);
        return clap::kProcessError;
    }
    // Queued editor edits go out first, all at frame 0 of the block.
    a->pushEdits(p->outEvents, 0);

    const clap::InputEvents* in = p->inEvents;
    // A list with no size or get function counts as empty.
    const std::uint32_t eventTotal = in && in->size && in->get ? in->size(in) : 0;
    std::uint32_t next = 0;
    // Blocks longer than the piece length go in pieces; each event goes with the piece holding
    // its time, at its offset there. Times outside the block land on its last frame, times
    // before the piece (a list out of order) on the piece's first.
    std::uint32_t start = 0;
    // do-while: a block of 0 frames still runs one 0-length piece, so its events still reach the
    // instrument.
    do {
        const std::uint32_t length = std::min(frames - start, a->maxPiece);
        const std::uint32_t end = start + length;
        for (; next < eventTotal; ++next) {
            const clap::EventHeader* h = in->get(in, next);
            if (!h) continue;
            // With frames 1000 and maxPiece 512, an event at 700 waits for the second piece. The
            // last piece (end == frames) takes every remaining event, so one at 1200 lands at 999,
            // offset 487.
            if (h->time >= end && end < frames) break;
            // An out-of-order event at 300 met in the piece 512-1023 moves to 512, offset 0.
            const std::uint32_t time = std::min(std::max(h->time, start), end > start ? end - 1 : start);
            // Events handed over here use frame offsets inside the current piece, like those that
            // follow.
            if (a->eventCount == kEventCapacity) {
                // Full: hand these over now; notes stay due at their frames of the piece.
                ProcessBlock block;
                sortByFrame(a->events.data(), a->eventCount);
                block.events = a->events.data();
                block.eventCount = a->eventCount;
                a->instrument->process(block);
                a->eventCount = 0;
            }
            InstrumentEvent& e = a->events[static_cast<std::size_t>(a->eventCount)];
            // On false the slot is left unclaimed, and the next event overwrites it.
            if (a->translate(*h, static_cast<std::int32_t>(time - start), e)) ++a->eventCount;
        }
        a->renderPiece(start, length, outputs, inputs, p->outEvents);
        start = end;
    } while (start < frames);
    return clap::kProcessContinue;
}

// ---- Ports -------------------------------------------------------------------------------

std::uint32_t CLAPCALL ClapAdapter::audioPortCount(const clap::Plugin*, bool) {
    // One stereo audio port in each direction.
    return 1;
}

bool CLAPCALL ClapAdapter::audioPortGet(const clap::Plugin*, std::uint32_t index, bool isInput,
                                        clap::AudioPortInfo* info) {
    // The whole record is zeroed first, so every field not set below is zero.
    if (index != 0 || !info) return false;
    *info = clap::AudioPortInfo{};
    info->id = isInput ? kInputPortId : kOutputPortId;
    // The external input is a side input, not the main one: hosts that leave it unconnected
    // still play the instrument.
    copyName(info->name, isInput ? "External input" : "Output");
    // Only the output is marked main.
    info->flags = isInput ? 0u : clap::kAudioPortIsMain;
    info->channelCount = 2;
    info->portType = clap::kPortStereo;
    // The ports share no buffer.
    info->inPlacePair = clap::kInvalidId;
    return true;
}

std::uint32_t CLAPCALL ClapAdapter::notePortCount(const clap::Plugin*, bool isInput) {
    // Notes only come in; there is no output note port.
    return isInput ? 1 : 0;
}

bool CLAPCALL ClapAdapter::notePortGet(const clap::Plugin*, std::uint32_t index, bool isInput,
                                       clap::NotePortInfo* info) {
    if (index != 0 || !isInput || !info) return false;
    *info = clap::NotePortInfo{};
    info->id = kNotePortId;
    // Both CLAP note events and raw MIDI are accepted, since translate handles both.
    info->supportedDialects = clap::kNoteDialectClap | clap::kNoteDialectMidi;
    info->preferredDialect = clap::kNoteDialectClap;
    copyName(info->name, "Notes");
    return true;
}

// ---- Params ------------------------------------------------------------------------------

std::uint32_t CLAPCALL ClapAdapter::paramCount(const clap::Plugin* plugin) {
    const ClapAdapter* a = self(plugin);
    // 0 before init has built the map.
    return a && a->parameters ? a->parameters->count() : 0;
}

bool CLAPCALL ClapAdapter::paramInfo(const clap::Plugin* plugin, std::uint32_t position, clap::ParamInfo* info) {
    const ClapAdapter* a = self(plugin);
    return a && a->parameters && info && a->parameters->describe(position, *info);
}

bool CLAPCALL ClapAdapter::paramValue(const clap::Plugin* plugin, clap::Id id, double* value) {
    const ClapAdapter* a = self(plugin);
    const ParameterInfo* row = a && a->parameters ? a->parameters->rowFor(id) : nullptr;
    if (!row || !value) return false;
    *value = ClapParameterMap::plain(*row, a->instrument->getParameter(row->id));
    return true;
}

bool CLAPCALL ClapAdapter::valueToText(const clap::Plugin* plugin, clap::Id id, double value, char* text,
                                       std::uint32_t capacity) {
    const ClapAdapter* a = self(plugin);
    const ParameterInfo* row = a && a->parameters ? a->parameters->rowFor(id) : nullptr;
    if (!row || !text || capacity == 0) return false;
    const float normalized = ClapParameterMap::normalized(*row, value);
    if (normalized < 0.0f) return false;
    // A capacity above the int32 maximum is clamped, so the cast cannot go negative.
    const auto size = static_cast<std::int32_t>(std::min<std::uint32_t>(capacity, 0x7FFFFFFF));
    return a->instrument->parameterText(row->id, normalized, text, size);
}

bool CLAPCALL ClapAdapter::textToValue(const clap::Plugin* plugin, clap::Id id, const char* text, double* value) {
    const ClapAdapter* a = self(plugin);
    const ParameterInfo* row = a && a->parameters ? a->parameters->rowFor(id) : nullptr;
    if (!row || !text || !value) return false;
    float normalized = 0.0f;
    if (!a->instrument->parameterValue(row->id, text, normalized)) return false;
    *value = ClapParameterMap::plain(*row, normalized);
    return true;
}

void CLAPCALL ClapAdapter::flush(const clap::Plugin* plugin, const clap::InputEvents* in,
                                 const clap::OutputEvents* out) {
    ClapAdapter* a = self(plugin);
    if (!a || !a->instrument) return;
    const std::uint32_t total = in && in->size && in->get ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < total; ++i) {
        const clap::EventHeader* h = in->get(in, i);
        InstrumentEvent e;
        // The type is checked first because translate also accepts notes and MIDI, which flush
        // must not play.
        if (!h || h->type != clap::kEventParamValue || !a->translate(*h, 0, e)) continue;
        a->instrument->setParameter(e.number, e.normalized);
    }
    a->pushEdits(out, 0);
}

// ---- State -------------------------------------------------------------------------------

bool CLAPCALL ClapAdapter::saveState(const clap::Plugin* plugin, const clap::OutputStream* stream) {
    ClapAdapter* a = self(plugin);
    if (!a || !a->instrument || !stream || !stream->write) return false;
    const std::uint8_t* data = nullptr;
    const std::int32_t size = a->instrument->getState(&data, StateScope::Bank);
    // No bytes or a null pointer from the instrument means nothing to save, so false.
    if (size <= 0 || !data) return false;
    // Hosts may take fewer bytes than offered: write until all are gone.
    for (std::int64_t written = 0; written < size;) {
        const std::int64_t n = stream->write(stream, data + written, static_cast<std::uint64_t>(size - written));
        // A write of 0 counts as failure too; otherwise a stream that keeps taking nothing would
        // loop forever.
        if (n <= 0) return false;
        written += n;
    }
    return true;
}

bool CLAPCALL ClapAdapter::loadState(const clap::Plugin* plugin, const clap::InputStream* stream) {
    ClapAdapter* a = self(plugin);
    if (!a || !a->instrument || !stream || !stream->read) return false;
    std::vector<std::uint8_t> bytes;
    try {
        // Reads 16 KiB at a time into a stack buffer.
        std::uint8_t piece[16384];
        for (;;) {
            const std::int64_t n = stream->read(stream, piece, sizeof piece);
            if (n < 0) return false;
            if (n == 0) break;
            // A count larger than asked is rejected, as is any total above kMaxStateBytes (64 <<
            // 20 = 67,108,864 bytes); nothing reaches the instrument then.
            if (static_cast<std::uint64_t>(n) > sizeof piece ||
                bytes.size() + static_cast<std::uint64_t>(n) > kMaxStateBytes)
                return false;
            bytes.insert(bytes.end(), piece, piece + n);
        }
    } catch (...) {
        return false;
    }
    // An empty stream leaves the instrument untouched and returns false.
    if (bytes.empty()) return false;
    // The instrument reads the bytes only; it checks their contents itself.
    a->instrument->setState(bytes.data(), static_cast<std::int32_t>(bytes.size()), StateScope::Bank);
    // Loading moved parameters without sending events, so the host re-reads values and text.
    if (a->hostParams) a->hostParams->rescan(a->host, clap::kParamRescanValues | clap::kParamRescanText);
    return true;
}

// ---- Latency, tail, render, voices -------------------------------------------------------

std::uint32_t CLAPCALL ClapAdapter::latency(const clap::Plugin* plugin) {
    const ClapAdapter* a = self(plugin);
    return a && a->instrument ? static_cast<std::uint32_t>(std::max(a->instrument->latency(), 0)) : 0;
}

std::uint32_t CLAPCALL ClapAdapter::tail(const clap::Plugin* plugin) {
    const ClapAdapter* a = self(plugin);
    return a && a->instrument ? static_cast<std::uint32_t>(std::max(a->instrument->tailFrames(), 0)) : 0;
}

bool CLAPCALL ClapAdapter::hasHardRealtimeRequirement(const clap::Plugin*) {
    // Always false.
    return false;
}

bool CLAPCALL ClapAdapter::setRenderMode(const clap::Plugin* plugin, std::int32_t mode) {
    ClapAdapter* a = self(plugin);
    if (!a || !a->instrument) return false;
    // Any other mode number is refused and pendingQuality stays as it was.
    if (mode != clap::CLAP_RENDER_REALTIME && mode != clap::CLAP_RENDER_OFFLINE) return false;
    a->pendingQuality = mode;
    // Inactive: applied now, and activate finds nothing pending.
    if (!a->active) {
        a->applyPendingQuality();
        return true;
    }
    // The path changes the latency, which may change only across an activation.
    const RenderQuality wanted = mode == clap::CLAP_RENDER_OFFLINE ? RenderQuality::High : RenderQuality::Live;
    // Already at the wanted quality: nothing pending and no restart.
    if (a->instrument->renderQuality() == wanted) {
        a->pendingQuality = -1;
        return true;
    }
    // A restart makes the host deactivate and activate again, and activate applies pendingQuality
    // before activateWith.
    a->host->requestRestart(a->host);
    return true;
}

bool CLAPCALL ClapAdapter::voiceInfo(const clap::Plugin* plugin, clap::VoiceInfo* info) {
    const ClapAdapter* a = self(plugin);
    if (!a || !a->instrument || !info) return false;
    // The voice count is what the Voices parameter shows; its last step is every voice there is.
    std::uint32_t count = 1, capacity = 1;
    if (a->voicesIndex >= 0) {
        char text[32] = {};
        if (a->instrument->parameterText(a->voicesIndex, a->instrument->getParameter(a->voicesIndex), text,
                                         sizeof text))
            count = static_cast<std::uint32_t>(std::max(1L, std::strtol(text, nullptr, 10)));
        // The capacity is the text at normalized 1.0, the parameter's top value.
        if (a->instrument->parameterText(a->voicesIndex, 1.0f, text, sizeof text))
            capacity = static_cast<std::uint32_t>(std::max(1L, std::strtol(text, nullptr, 10)));
    }
    // The count reported never exceeds the capacity.
    info->voiceCount = std::min(count, capacity);
    info->voiceCapacity = capacity;
    info->flags = clap::kVoiceInfoSupportsOverlappingNotes;
    return true;
}

// ---- Editor ------------------------------------------------------------------------------

bool CLAPCALL ClapAdapter::guiIsApiSupported(const clap::Plugin* plugin, const char* api, bool isFloating) {
    const ClapAdapter* a = self(plugin);
    return a && a->editor && a->editor->isApiSupported(api, isFloating);
}

bool CLAPCALL ClapAdapter::guiGetPreferredApi(const clap::Plugin* plugin, const char** api, bool* isFloating) {
    const ClapAdapter* a = self(plugin);
    if (!a || !a->editor || !api || !isFloating) return false;
    *api = ClapEditor::nativeApi();
    *isFloating = false;
    return true;
}

bool CLAPCALL ClapAdapter::guiCreate(const clap::Plugin* plugin, const char* api, bool isFloating) {
    ClapAdapter* a = self(plugin);
    return a && a->editor && a->editor->create(api, isFloating);
}

void CLAPCALL ClapAdapter::guiDestroy(const clap::Plugin* plugin) {
    ClapAdapter* a = self(plugin);
    if (a && a->editor) a->editor->destroy();
}

bool CLAPCALL ClapAdapter::guiSetScale(const clap::Plugin* plugin, double scale) {
    ClapAdapter* a = self(plugin);
    return a && a->editor && a->editor->setScale(scale);
}

bool CLAPCALL ClapAdapter::guiGetSize(const clap::Plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
    const ClapAdapter* a = self(plugin);
    return a && a->editor && width && height && a->editor->getSize(*width, *height);
}

bool CLAPCALL ClapAdapter::guiCanResize(const clap::Plugin*) {
    // The editor has a fixed size and gives no resize hints.
    return false;
}
bool CLAPCALL ClapAdapter::guiGetResizeHints(const clap::Plugin*, clap::GuiResizeHints*) {
    return false;
}

bool CLAPCALL ClapAdapter::guiAdjustSize(const clap::Plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
    // The one usable size is the fixed one.
    const ClapAdapter* a = self(plugin);
    // The size the host proposed is overwritten with the fixed one.
    return a && a->editor && width && height && a->editor->getSize(*width, *height);
}

bool CLAPCALL ClapAdapter::guiSetSize(const clap::Plugin* plugin, std::uint32_t width, std::uint32_t height) {
    const ClapAdapter* a = self(plugin);
    return a && a->editor && a->editor->setSize(width, height);
}

bool CLAPCALL ClapAdapter::guiSetParent(const clap::Plugin* plugin, const clap::Window* window) {
    ClapAdapter* a = self(plugin);
    return a && a->editor && a->editor->setParent(window);
}

bool CLAPCALL ClapAdapter::guiSetTransient(const clap::Plugin*, const clap::Window*) {
    // Floating windows are not offered, so there is no transient parent and the title is ignored.
    return false;
}
void CLAPCALL ClapAdapter::guiSuggestTitle(const clap::Plugin*, const char*) {}

bool CLAPCALL ClapAdapter::guiShow(const clap::Plugin* plugin) {
    ClapAdapter* a = self(plugin);
    return a && a->editor && a->editor->show();
}

bool CLAPCALL ClapAdapter::guiHide(const clap::Plugin* plugin) {
    ClapAdapter* a = self(plugin);
    return a && a->editor && a->editor->hide();
}

void CLAPCALL ClapAdapter::onTimer(const clap::Plugin* plugin, clap::Id timer) {
    ClapAdapter* a = self(plugin);
    if (a && a->editor) a->editor->onTimer(timer);
}

// ---- Extension table, main-thread callback -----------------------------------------------

const void* CLAPCALL ClapAdapter::getExtension(const clap::Plugin* plugin, const char* id) {
    // These tables are shared by every instance; each function inside finds its instance through
    // its plugin argument.
    static const clap::PluginAudioPorts audioPorts = {&audioPortCount, &audioPortGet};
    static const clap::PluginNotePorts notePorts = {&notePortCount, &notePortGet};
    static const clap::PluginParams params = {&paramCount, &paramInfo, &paramValue, &valueToText, &textToValue, &flush};
    static const clap::PluginState state = {&saveState, &loadState};
    static const clap::PluginLatency latencyExt = {&latency};
    static const clap::PluginTail tailExt = {&tail};
    static const clap::PluginRender render = {&hasHardRealtimeRequirement, &setRenderMode};
    static const clap::PluginGui gui = {
        &guiIsApiSupported, &guiGetPreferredApi, &guiCreate,         &guiDestroy,    &guiSetScale,
        &guiGetSize,        &guiCanResize,       &guiGetResizeHints, &guiAdjustSize, &guiSetSize,
        &guiSetParent,      &guiSetTransient,    &guiSuggestTitle,   &guiShow,       &guiHide};
    static const clap::PluginTimerSupport timerSupport = {&onTimer};
    static const clap::PluginVoiceInfo voices = {&voiceInfo};
    const ClapAdapter* a = self(plugin);
    if (!a || !a->instrument || !id) return nullptr;  // nothing before init
    struct Entry {
        const char* id;
        const void* table;
    };
    const Entry entries[] = {
        {clap::kExtAudioPorts, &audioPorts}, {clap::kExtNotePorts, &notePorts},       {clap::kExtParams, &params},
        {clap::kExtState, &state},           {clap::kExtLatency, &latencyExt},        {clap::kExtTail, &tailExt},
        {clap::kExtRender, &render},         {clap::kExtTimerSupport, &timerSupport}, {clap::kExtVoiceInfo, &voices},
    };
    for (const Entry& e : entries)
        if (std::strcmp(e.id, id) == 0) return e.table;
    // The gui table is offered only for an instrument that has an editor.
    if (std::strcmp(id, clap::kExtGui) == 0 && a->instrument->hasEditor()) return &gui;
    return nullptr;
}

void CLAPCALL ClapAdapter::onMainThread(const clap::Plugin* plugin) {
    ClapAdapter* a = self(plugin);
    if (!a) return;
    // exchange reads and clears the flag in one step: two sets before one callback give one
    // rescan, and a set after the exchange waits for the next callback.
    if (!a->rescanValues.exchange(false, std::memory_order_acq_rel)) return;
    if (a->hostParams) a->hostParams->rescan(a->host, clap::kParamRescanValues | clap::kParamRescanText);
    // A program change moves no parameter through the host: the session changed all the same.
    if (a->hostState) a->hostState->markDirty(a->host);
}

// ---- InstrumentHost ----------------------------------------------------------------------

void ClapAdapter::beginEdit(std::int32_t index) {
    edits.push({ClapEditQueue::Kind::Begin, index, 0.0f});
    // Each edit is queued, then the host is asked for a flush; process also drains the queue at
    // the start of each block.
    if (hostParams) hostParams->requestFlush(host);
}

void ClapAdapter::performEdit(std::int32_t index, float normalized) {
    edits.push({ClapEditQueue::Kind::Value, index, normalized});
    if (hostParams) hostParams->requestFlush(host);
}

void ClapAdapter::endEdit(std::int32_t index) {
    edits.push({ClapEditQueue::Kind::End, index, 0.0f});
    if (hostParams) hostParams->requestFlush(host);
}

void ClapAdapter::parametersChanged() {
    // The flag is set before the callback is requested, so the callback always sees it.
    rescanValues.store(true, std::memory_order_release);
    // Comes on the audio thread with a MIDI program change: the rescan waits for the main thread.
    // Only a host that says this is its main thread gets it at once.
    const bool onMain = hostThreadCheck && hostThreadCheck->isMainThread(host) && !hostThreadCheck->isAudioThread(host);
    // Direct only when the host confirms the main thread and denies the audio thread; without the
    // thread-check extension the request path is taken.
    if (onMain) onMainThread(&record);
    else host->requestCallback(host);
}

bool ClapAdapter::requestEditorResize(std::int32_t width, std::int32_t height) {
    // False when there is no editor.
    return editor && editor->requestResize(width, height);
}
