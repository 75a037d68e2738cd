// frame/lv2/Lv2Adapter.cpp: the LV2 instance around an Instrument.
#include "frame/lv2/Lv2Adapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include "frame/ProcessBlock.h"

namespace {

// Walks the null-terminated feature list and returns the data of the first feature with that URI.
// It returns null when the URI is absent or the list itself is null.
const void* findFeature(const LV2_Feature* const* features, const char* uri) {
    for (; features && *features; ++features) {
        if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    }
    return nullptr;
}

// The host's block length: the maximum if it names one, else the nominal length; a value that
// is missing or absurd leaves the default.
std::int32_t blockFromOptions(const LV2_Options_Option* options, LV2_URID_Map* map) {
    if (!options) return Lv2Adapter::kDefaultBlock;
    const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominalKey = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
    std::int32_t maximum = 0, nominal = 0;
    // The options array ends at an entry whose key is 0 and whose value is null.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        // Only 32-bit Int atoms are read; an option of any other type or size is skipped.
        if (o->type != intType || o->size != sizeof(std::int32_t) || !o->value) continue;
        const std::int32_t v = *static_cast<const std::int32_t*>(o->value);
        if (o->key == maxKey) maximum = v;
        if (o->key == nominalKey) nominal = v;
    }
    const std::int32_t block = maximum > 0 ? maximum : nominal;
    if (block <= 0) return Lv2Adapter::kDefaultBlock;
    // Capped at kMaxBlock. process cuts longer runs into pieces of this length, and inputCopy is
    // sized from it.
    return std::min(block, Lv2Adapter::kMaxBlock);
}

}  // namespace

Lv2Adapter::Lv2Adapter(std::int32_t block, LV2_URID midiEvent, LV2_URID chunk, LV2_URID key)
    : maxBlock(block),
      midiEventType(midiEvent),
      chunkType(chunk),
      stateKey(key) {
    // Holds two channels of maxBlock floats each, left then right, for render's copies of the
    // host's input.
    inputCopy.assign(2 * static_cast<std::size_t>(maxBlock), 0.0f);
    // Sized once here, so the audio thread only fills slots; process flushes the array when it is
    // full.
    events.resize(kEventCapacity);
}

void Lv2Adapter::attach(std::unique_ptr<Instrument>&& instrument, const ParameterSet& table) {
    plugin = std::move(instrument);
    portMap = std::make_unique<Lv2PortMap>(table);
    const std::uint32_t n = portMap->controlCount();
    controls.assign(n, nullptr);
    lastRead.resize(n);
    minimums.resize(n);
    maximums.resize(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        ParameterInfo info;
        // The range of each control port's parameter is cached, so the audio thread converts port
        // values without asking the instrument.
        plugin->parameterInfo(portMap->parameterForPort(Lv2PortMap::kFirstControl + k), info);
        minimums[k] = info.minimum;
        maximums[k] = info.maximum;
    }
    // No port is connected yet, so lastRead starts from the instrument's current values, and
    // applyControls writes only the ports the host later moves.
    markControlsRead();
}

Lv2Adapter::~Lv2Adapter() = default;

float Lv2Adapter::portValue(float minimum, float maximum, float normalized) {
    // Linear mapping: a range of -12..12 at normalized 0.25 gives -6.
    return minimum + (maximum - minimum) * normalized;
}

float Lv2Adapter::normalizedValue(float minimum, float maximum, float value) {
    // The same arithmetic as a program loading a plain value, so a preset's port values land
    // on exactly the parameter values of the program they came from.
    return (value - minimum) / (maximum - minimum);
}

void Lv2Adapter::markControlsRead() {
    for (std::size_t k = 0; k < controls.size(); ++k) {
        if (controls[k]) {
            // A connected port's present value counts as already read. An unconnected port takes
            // the instrument's value, so connecting it later at that value moves nothing.
            lastRead[k] = *controls[k];
        } else {
            const std::int32_t parameter =
                portMap->parameterForPort(Lv2PortMap::kFirstControl + static_cast<std::uint32_t>(k));
            lastRead[k] = portValue(minimums[k], maximums[k], plugin->getParameter(parameter));
        }
    }
}

bool Lv2Adapter::midiEvent(std::int32_t offset, std::int32_t status, std::int32_t data1, std::int32_t data2,
                           InstrumentEvent& out) {
    using Type = InstrumentEventType;
    // The low nibble is the channel and the high nibble the message kind. For example, 0x93 is a
    // note-on on channel 3.
    const std::int32_t channel = status & 0x0F;
    switch (status & 0xF0) {
        case 0x90: out = InstrumentEvent::noteOn(offset, data1, data2, channel); return true;
        case 0x80: out = InstrumentEvent::noteOff(offset, data1, channel); return true;
        case 0xA0: out = InstrumentEvent::midi(offset, Type::KeyPressure, data1, data2, channel); return true;
        case 0xD0: out = InstrumentEvent::midi(offset, Type::ChannelPressure, 0, data1, channel); return true;
        case 0xB0: out = InstrumentEvent::midi(offset, Type::Controller, data1, data2, channel); return true;
        case 0xC0: out = InstrumentEvent::midi(offset, Type::ProgramChange, data1, 0, channel); return true;
        case 0xE0:
            // A 14-bit value from LSB data1 and MSB data2, centred on zero. data1 0 with data2 64
            // gives 0, and 127 with 127 gives 16256 + 127 - 8192 = 8191.
            out = InstrumentEvent::midi(offset, Type::PitchBend, 0, data2 * 128 + (data1 & 0x7F) - 8192, channel);
            return true;
        default: return false;
    }
}

// ---- Descriptor functions ----------------------------------------------------------------

LV2_Handle Lv2Adapter::instantiate(Factory factory, double rateHz, const char* stateKeyUri,
                                   const LV2_Feature* const* features) {
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(findFeature(features, LV2_URID__map)));
    // The URID map is required. The rate must be finite and at least 1 Hz, and the negated
    // comparison also rejects NaN.
    if (!map || !factory || !(rateHz >= 1.0) || !std::isfinite(rateHz)) return nullptr;
    const auto* options = static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options));
    const std::int32_t block = blockFromOptions(options, map);
    std::unique_ptr<Lv2Adapter> adapter;
    try {
        // URIDs are mapped once here, on the instantiate call, so run and the state functions only
        // compare numbers.
        adapter.reset(new Lv2Adapter(block, map->map(map->handle, LV2_MIDI__MidiEvent),
                                     map->map(map->handle, LV2_ATOM__Chunk), map->map(map->handle, stateKeyUri)));
        const ParameterSet* table = nullptr;
        // The factory sees the adapter before attach and returns the parameter table through the
        // out pointer. If either is null, the unique_ptrs free whatever was made.
        std::unique_ptr<Instrument> plugin(factory(adapter.get(), &table));
        if (!plugin || !table) return nullptr;
        adapter->attach(std::move(plugin), *table);
    } catch (...) {
        return nullptr;  // out of memory; what was made is gone with its owner
    }
    // The rate and block size reach the instrument only once it is attached.
    adapter->plugin->setSampleRate(static_cast<float>(rateHz));
    adapter->plugin->setMaxBlockSize(block);
    // Ownership passes to the host, which hands the pointer back to cleanup.
    return adapter.release();
}

void Lv2Adapter::connectPort(LV2_Handle instance, std::uint32_t port, void* data) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    switch (port) {
        case Lv2PortMap::kEventsIn: self->eventsIn = data; return;
        case Lv2PortMap::kOutLeft: self->outLeft = static_cast<float*>(data); return;
        case Lv2PortMap::kOutRight: self->outRight = static_cast<float*>(data); return;
        case Lv2PortMap::kInLeft: self->inLeft = static_cast<const float*>(data); return;
        case Lv2PortMap::kInRight: self->inRight = static_cast<const float*>(data); return;
        case Lv2PortMap::kLatency: self->latency = static_cast<float*>(data); return;
        default: break;
    }
    // The fixed ports are handled above. Each index from kFirstControl up to portCount is a
    // control stored at its offset in controls, and any other port number is ignored.
    if (port >= Lv2PortMap::kFirstControl && port < self->portMap->portCount()) {
        self->controls[port - Lv2PortMap::kFirstControl] = static_cast<float*>(data);
    }
}

void Lv2Adapter::activate(LV2_Handle instance) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    self->plugin->activate();
    // While active is false, process outputs silence and reads no events.
    self->active = true;
}

void Lv2Adapter::deactivate(LV2_Handle instance) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    self->plugin->deactivate();
    self->active = false;
}

void Lv2Adapter::cleanup(LV2_Handle instance) {
    // Deleting the adapter also frees the instrument and the port map through their unique_ptrs.
    delete static_cast<Lv2Adapter*>(instance);
}

void Lv2Adapter::run(LV2_Handle instance, std::uint32_t frames) {
    static_cast<Lv2Adapter*>(instance)->process(frames);
}

const void* Lv2Adapter::extensionData(const char* uri) {
    // One static interface serves all instances; the callbacks find their instance through the
    // handle.
    static const LV2_State_Interface state = {&saveState, &restoreState};
    if (uri && std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

// ---- Audio thread ------------------------------------------------------------------------

void Lv2Adapter::applyControls() {
    for (std::size_t k = 0; k < controls.size(); ++k) {
        if (!controls[k]) continue;
        const float value = *controls[k];
        // Only a moved port is written: the plug-in's own changes (a MIDI program change, a
        // restored state) stand until the host moves that port. NaN moves nothing.
        if (value == lastRead[k] || std::isnan(value)) continue;
        lastRead[k] = value;
        const std::int32_t parameter =
            portMap->parameterForPort(Lv2PortMap::kFirstControl + static_cast<std::uint32_t>(k));
        // The value is converted with the cached range, so a plain port value of -6 in -12..12
        // reaches the instrument as 0.25.
        plugin->setParameter(parameter, normalizedValue(minimums[k], maximums[k], value));
    }
}

void Lv2Adapter::flushEvents() {
    if (eventCount == 0) return;
    // A block of no frames: the events wait in the instrument's queue at their frames.
    ProcessBlock block;
    block.events = events.data();
    block.eventCount = eventCount;
    // The block has no frames and no audio buffers, so the instrument only takes in the events.
    plugin->process(block);
    eventCount = 0;
}

void Lv2Adapter::render(std::uint32_t start, std::uint32_t end) {
    // Events go first, so they are queued before the audio of the piece they fall in.
    flushEvents();
    const auto n = static_cast<std::int32_t>(end - start);
    // Copies: the host may hand the same buffer as input and output, or no input at all.
    float* left = inputCopy.data();
    // The right channel starts maxBlock floats in. n never exceeds maxBlock, because process cuts
    // runs to that length.
    float* right = inputCopy.data() + maxBlock;
    if (inLeft) std::memcpy(left, inLeft + start, sizeof(float) * static_cast<std::size_t>(n));
    else std::fill(left, left + n, 0.0f);
    if (inRight) std::memcpy(right, inRight + start, sizeof(float) * static_cast<std::size_t>(n));
    else std::fill(right, right + n, 0.0f);
    const float* inputs[2] = {left, right};
    // The outputs point into the host's buffers at the piece's start; only the inputs are copied.
    float* outputs[2] = {outLeft + start, outRight + start};
    ProcessBlock block;
    block.frames = n;
    block.inputs = inputs;
    block.outputs = outputs;
    plugin->process(block);
}

void Lv2Adapter::process(std::uint32_t frames) {
    // Latency is reported on each run, even when the instance is inactive or has no outputs.
    if (latency) *latency = static_cast<float>(plugin->latency());
    // Without both output buffers nothing is rendered, and this run's events are not read.
    if (!outLeft || !outRight) return;
    if (!active) {
        std::fill(outLeft, outLeft + frames, 0.0f);
        std::fill(outRight, outRight + frames, 0.0f);
        return;
    }
    // Ports are applied once per run, before any event, so a port change counts from the run's
    // first frame.
    applyControls();
    const auto* sequence = static_cast<const LV2_Atom_Sequence*>(eventsIn);
    const LV2_Atom_Event* event = sequence ? lv2_atom_sequence_begin(&sequence->body) : nullptr;
    const auto atEnd = [&](const LV2_Atom_Event* e) {
        return !sequence || lv2_atom_sequence_is_end(&sequence->body, sequence->atom.size, e);
    };
    // Runs longer than announced are rendered in pieces of the announced length; each event
    // goes with the piece holding its frame, at its offset inside it.
    for (std::uint32_t start = 0; start < frames;) {
        // For example, with maxBlock 512 and 1200 frames, the pieces are 0-512, 512-1024 and
        // 1024-1200.
        const std::uint32_t end = std::min<std::uint32_t>(frames, start + static_cast<std::uint32_t>(maxBlock));
        for (; !atEnd(event); event = lv2_atom_sequence_next(event)) {
            const std::int64_t at = event->time.frames;
            // An event at or past the piece's end waits for the next piece. In the last piece
            // nothing waits, so with 1200 frames an event at 1300 lands at offset 175.
            if (at >= static_cast<std::int64_t>(end) && end < frames) break;
            if (event->body.type != midiEventType || event->body.size == 0) continue;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(event + 1);
            // A first byte below 0x80 is a data byte carried under running status, and 0xF0 upward
            // are system messages; neither is decoded.
            if (bytes[0] < 0x80 || bytes[0] >= 0xF0) continue;  // running status, system messages
            // Out-of-order or out-of-range times go to the nearest frame of this piece.
            const auto offset = static_cast<std::int32_t>(std::clamp<std::int64_t>(at - start, 0, end - start - 1));
            // Missing data bytes read as 0.
            const std::int32_t data1 = event->body.size > 1 ? bytes[1] : 0;
            const std::int32_t data2 = event->body.size > 2 ? bytes[2] : 0;
            // midiEvent writes into the next free slot. For a kind it does not know, eventCount
            // stays the same and the slot is reused.
            if (!midiEvent(offset, bytes[0], data1, data2, events[static_cast<std::size_t>(eventCount)])) continue;
            // Handing over a full array mid-piece loses nothing, since the instrument holds the
            // events at their offsets until render processes the piece.
            if (++eventCount == kEventCapacity) flushEvents();  // the queue takes them in order
        }
        render(start, end);
        start = end;
    }
}

// ---- State -------------------------------------------------------------------------------

LV2_State_Status Lv2Adapter::saveState(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                                       std::uint32_t, const LV2_Feature* const*) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    const std::uint8_t* data = nullptr;
    // The whole bank is saved as a single chunk under stateKey.
    const std::int32_t size = self->plugin->getState(&data, StateScope::Bank);
    // An empty or missing state is reported as an error rather than stored as an empty chunk.
    if (size <= 0 || !data) return LV2_STATE_ERR_UNKNOWN;
    // Marked POD and portable: the chunk is plain bytes with no pointers or host paths, so the
    // host may copy it or move it elsewhere.
    return store(handle, self->stateKey, data, static_cast<std::size_t>(size), self->chunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Adapter::restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                                          LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* data = retrieve(handle, self->stateKey, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    // The type must be the chunk URID. A size above 0x7FFFFFFF would not fit the int32 size that
    // setState takes.
    if (type != self->chunkType || size == 0 || size > 0x7FFFFFFF) return LV2_STATE_ERR_BAD_TYPE;
    // The plug-in reads the chunk only; it checks the contents itself.
    self->plugin->setState(static_cast<const std::uint8_t*>(data), static_cast<std::int32_t>(size), StateScope::Bank);
    // The port values the host still holds count as read, so the next run does not write them over
    // the restored parameters; only ports moved later apply.
    self->markControlsRead();
    return LV2_STATE_SUCCESS;
}
