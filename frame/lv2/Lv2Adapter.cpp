// frame/lv2/Lv2Adapter.cpp: the LV2 instance around a PluginBase.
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

#include "frame/ParameterSet.h"
#include "frame/PluginBase.h"

namespace {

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
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        if (o->type != intType || o->size != sizeof(std::int32_t) || !o->value) continue;
        const std::int32_t v = *static_cast<const std::int32_t*>(o->value);
        if (o->key == maxKey) maximum = v;
        if (o->key == nominalKey) nominal = v;
    }
    const std::int32_t block = maximum > 0 ? maximum : nominal;
    if (block <= 0) return Lv2Adapter::kDefaultBlock;
    return std::min(block, PluginBase::kMaxAnnouncedScratch);
}

}  // namespace

Lv2Adapter::Lv2Adapter(std::unique_ptr<PluginBase>&& p, std::int32_t block, LV2_URID midiEvent,
                       LV2_URID chunk, LV2_URID key)
    : plugin(std::move(p)),
      portMap(*plugin->getParameterSet()),
      maxBlock(block),
      midiEventType(midiEvent),
      chunkType(chunk),
      stateKey(key) {
    const ParameterSet& set = *plugin->getParameterSet();
    const std::uint32_t n = portMap.controlCount();
    controls.assign(n, nullptr);
    lastRead.resize(n);
    minimums.resize(n);
    maximums.resize(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        const Parameter& parameter = set.parameter(portMap.parameterForPort(Lv2PortMap::kFirstControl + k));
        minimums[k] = parameter.getMinimum();
        maximums[k] = parameter.getMaximum();
    }
    markControlsRead();
    inputCopy.assign(2 * static_cast<std::size_t>(maxBlock), 0.0f);
    events.resize(kEventCapacity);
    eventList.assign(sizeof(vst::VstEvents) + kEventCapacity * sizeof(vst::VstEvent*), 0);
}

Lv2Adapter::~Lv2Adapter() = default;

float Lv2Adapter::portValue(float minimum, float maximum, float normalized) {
    return minimum + (maximum - minimum) * normalized;
}

float Lv2Adapter::normalizedValue(float minimum, float maximum, float value) {
    // The same arithmetic as a program loading a plain value, so a preset's port values land
    // on exactly the parameter values of the program they came from.
    return (value - minimum) / (maximum - minimum);
}

void Lv2Adapter::markControlsRead() {
    const ParameterSet& set = *plugin->getParameterSet();
    for (std::size_t k = 0; k < controls.size(); ++k) {
        if (controls[k]) {
            lastRead[k] = *controls[k];
        } else {
            const Parameter& parameter =
                set.parameter(portMap.parameterForPort(Lv2PortMap::kFirstControl + static_cast<std::uint32_t>(k)));
            lastRead[k] = portValue(minimums[k], maximums[k], parameter.normalized());
        }
    }
}

// ---- Descriptor functions ----------------------------------------------------------------

LV2_Handle Lv2Adapter::instantiate(Factory factory, double rateHz, const char* stateKeyUri,
                                   const LV2_Feature* const* features) {
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(findFeature(features, LV2_URID__map)));
    if (!map || !factory || !(rateHz >= 1.0) || !std::isfinite(rateHz)) return nullptr;
    const auto* options = static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options));
    const std::int32_t block = blockFromOptions(options, map);
    Lv2Adapter* adapter = nullptr;
    try {
        std::unique_ptr<PluginBase> plugin(factory(&hostCallback));
        if (!plugin || !plugin->getParameterSet()) return nullptr;
        adapter = new Lv2Adapter(std::move(plugin), block, map->map(map->handle, LV2_MIDI__MidiEvent),
                                 map->map(map->handle, LV2_ATOM__Chunk), map->map(map->handle, stateKeyUri));
    } catch (...) {
        return nullptr;  // out of memory; the plug-in object, if made, is gone with its owner
    }
    adapter->plugin->setSampleRate(static_cast<float>(rateHz));
    adapter->plugin->setBlockSize(block);
    return adapter;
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
    if (port >= Lv2PortMap::kFirstControl && port < self->portMap.portCount()) {
        self->controls[port - Lv2PortMap::kFirstControl] = static_cast<float*>(data);
    }
}

void Lv2Adapter::activate(LV2_Handle instance) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    self->plugin->resume();
    self->active = true;
}

void Lv2Adapter::deactivate(LV2_Handle instance) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    self->plugin->suspend();
    self->active = false;
}

void Lv2Adapter::cleanup(LV2_Handle instance) { delete static_cast<Lv2Adapter*>(instance); }

void Lv2Adapter::run(LV2_Handle instance, std::uint32_t frames) {
    static_cast<Lv2Adapter*>(instance)->process(frames);
}

const void* Lv2Adapter::extensionData(const char* uri) {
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
        const std::int32_t parameter = portMap.parameterForPort(Lv2PortMap::kFirstControl + static_cast<std::uint32_t>(k));
        plugin->setParameter(parameter, normalizedValue(minimums[k], maximums[k], value));
    }
}

void Lv2Adapter::flushEvents() {
    if (eventCount == 0) return;
    auto* list = reinterpret_cast<vst::VstEvents*>(eventList.data());
    list->numEvents = eventCount;
    for (std::int32_t i = 0; i < eventCount; ++i) {
        list->events[i] = reinterpret_cast<vst::VstEvent*>(&events[static_cast<std::size_t>(i)]);
    }
    plugin->processEvents(list);
    eventCount = 0;
}

void Lv2Adapter::render(std::uint32_t start, std::uint32_t end) {
    flushEvents();
    const auto n = static_cast<std::int32_t>(end - start);
    // Copies: the host may hand the same buffer as input and output, or no input at all.
    float* left = inputCopy.data();
    float* right = inputCopy.data() + maxBlock;
    if (inLeft) std::memcpy(left, inLeft + start, sizeof(float) * static_cast<std::size_t>(n));
    else std::fill(left, left + n, 0.0f);
    if (inRight) std::memcpy(right, inRight + start, sizeof(float) * static_cast<std::size_t>(n));
    else std::fill(right, right + n, 0.0f);
    float* inputs[2] = {left, right};
    float* outputs[2] = {outLeft + start, outRight + start};
    plugin->processReplacing(inputs, outputs, n);
}

void Lv2Adapter::process(std::uint32_t frames) {
    if (latency) *latency = static_cast<float>(plugin->getAeffect()->initialDelay);
    if (!outLeft || !outRight) return;
    if (!active) {
        std::fill(outLeft, outLeft + frames, 0.0f);
        std::fill(outRight, outRight + frames, 0.0f);
        return;
    }
    applyControls();
    const auto* sequence = static_cast<const LV2_Atom_Sequence*>(eventsIn);
    const LV2_Atom_Event* event = sequence ? lv2_atom_sequence_begin(&sequence->body) : nullptr;
    const auto atEnd = [&](const LV2_Atom_Event* e) {
        return !sequence || lv2_atom_sequence_is_end(&sequence->body, sequence->atom.size, e);
    };
    // Runs longer than announced are rendered in pieces of the announced length; each event
    // goes with the piece holding its frame, at its offset inside it.
    for (std::uint32_t start = 0; start < frames;) {
        const std::uint32_t end = std::min<std::uint32_t>(frames, start + static_cast<std::uint32_t>(maxBlock));
        for (; !atEnd(event); event = lv2_atom_sequence_next(event)) {
            const std::int64_t at = event->time.frames;
            if (at >= static_cast<std::int64_t>(end) && end < frames) break;
            if (event->body.type != midiEventType || event->body.size == 0) continue;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(event + 1);
            if (bytes[0] < 0x80 || bytes[0] >= 0xF0) continue;  // running status, system messages
            if (eventCount == kEventCapacity) flushEvents();  // the queue takes them in order
            vst::VstMidiEvent& m = events[static_cast<std::size_t>(eventCount++)];
            m = vst::VstMidiEvent{};
            m.type = vst::kEventMidi;
            m.byteSize = sizeof(vst::VstMidiEvent);
            // Out-of-order or out-of-range times go to the nearest frame of this piece.
            const std::int64_t offset = std::clamp<std::int64_t>(at - start, 0, end - start - 1);
            m.deltaFrames = static_cast<std::int32_t>(offset);
            const std::uint32_t size = std::min<std::uint32_t>(event->body.size, 3);
            for (std::uint32_t b = 0; b < size; ++b) m.midiData[b] = static_cast<char>(bytes[b]);
        }
        render(start, end);
        start = end;
    }
}

// ---- State -------------------------------------------------------------------------------

LV2_State_Status Lv2Adapter::saveState(LV2_Handle instance, LV2_State_Store_Function store,
                                       LV2_State_Handle handle, std::uint32_t,
                                       const LV2_Feature* const*) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    void* data = nullptr;
    const std::int32_t size = self->plugin->getChunk(&data, false);
    if (size <= 0 || !data) return LV2_STATE_ERR_UNKNOWN;
    return store(handle, self->stateKey, data, static_cast<std::size_t>(size), self->chunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Adapter::restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                                          LV2_State_Handle handle, std::uint32_t,
                                          const LV2_Feature* const*) {
    auto* self = static_cast<Lv2Adapter*>(instance);
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* data = retrieve(handle, self->stateKey, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != self->chunkType || size == 0 || size > 0x7FFFFFFF) return LV2_STATE_ERR_BAD_TYPE;
    // The plug-in reads the chunk only; it checks the contents itself.
    self->plugin->setChunk(const_cast<void*>(data), static_cast<std::int32_t>(size), false);
    self->markControlsRead();
    return LV2_STATE_SUCCESS;
}

// ---- Host callback -----------------------------------------------------------------------

vst::intptr VSTCALL Lv2Adapter::hostCallback(vst::AEffect*, std::int32_t opcode, std::int32_t,
                                             vst::intptr, void*, float) {
    switch (opcode) {
        case vst::kHostVersion: return 2400;
        case vst::kHostWantMidi: return 1;
        // Automation, display updates and edits reach an LV2 host through its ports and its
        // user interface, not from here.
        default: return 0;
    }
}
