// tests/lv2/Lv2Host.cpp: lilv world, URID map, port connection and atom MIDI.
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Also serves as the prefix of each preset's URI in applyPreset.
const char* const kPluginUri = "urn:quorvelan:synth";

// URIs are numbered from 1 in the order they are first asked for.
struct UridTable {
    // Guards uris, which both the host and the plug-in reach through gMap and gUnmap.
    std::mutex lock;
    // Entry i holds the URI mapped to URID i + 1, so 0 is never handed out.
    std::vector<std::string> uris;
};
// One table for the whole process, built on first use, so every host and instance sees the same
// numbering.
UridTable& uridTable() {
    static UridTable table;
    return table;
}
// Uses a linear search, and the handle is ignored. Asking for "a", then "b", then "a" gives 1, 2,
// 1; a new URI is appended and gets the new size as its id.
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
    UridTable& t = uridTable();
    std::lock_guard<std::mutex> hold(t.lock);
    for (std::size_t i = 0; i < t.uris.size(); ++i) {
        if (t.uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    }
    t.uris.emplace_back(uri);
    return static_cast<LV2_URID>(t.uris.size());
}
// Returns nullptr for 0 and for any id not yet handed out.
const char* unmapUri(LV2_URID_Unmap_Handle, LV2_URID urid) {
    UridTable& t = uridTable();
    std::lock_guard<std::mutex> hold(t.lock);
    return urid >= 1 && urid <= t.uris.size() ? t.uris[urid - 1].c_str() : nullptr;
}
LV2_URID_Map gMap = {nullptr, &mapUri};
LV2_URID_Unmap gUnmap = {nullptr, &unmapUri};

// Host-side shortcut for the same numbering the plug-in gets through gMap.
LV2_URID urid(const char* uri) {
    return mapUri(nullptr, uri);
}

// Gives a 64 KiB atom buffer, stored as 64-bit words so that the sequence and its events start
// 8-byte aligned.
constexpr std::size_t kSequenceBytes = 1 << 16;

}  // namespace

// Holds the option values and the feature structs that point at them. options[3] stays zeroed as
// the terminator of the options array, and list ends in nullptr.
struct Lv2Host::Features {
    std::int32_t block = 0;
    float rate = 0.0f;
    LV2_Options_Option options[4] = {};
    LV2_Feature mapFeature{LV2_URID__map, &gMap};
    LV2_Feature unmapFeature{LV2_URID__unmap, &gUnmap};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    // Carries no data. The feature only announces that runs never exceed the maximum block length.
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* list[5] = {&mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr};
};

// Loads only the build's bundle, not the system LV2 path. lilv expects a file URI that ends in a
// slash.
LilvWorld* Lv2Host::world() {
    static LilvWorld* w = [] {
        LilvWorld* created = lilv_world_new();
        const std::string bundle = std::string("file://") + QV_LV2_BUNDLE_DIR + "/";
        LilvNode* uri = lilv_new_uri(created, bundle.c_str());
        lilv_world_load_bundle(created, uri);
        lilv_node_free(uri);
        return created;
    }();
    return w;
}

// Looked up once and cached. It is null when the bundle lacks the URI, and the constructor then
// leaves instance unset.
const LilvPlugin* Lv2Host::plugin() {
    static const LilvPlugin* p = [] {
        LilvNode* uri = lilv_new_uri(world(), kPluginUri);
        const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world()), uri);
        lilv_node_free(uri);
        return found;
    }();
    return p;
}

LV2_URID_Map* Lv2Host::map() {
    return &gMap;
}

Lv2Host::Lv2Host(double rateHz, int block) : features(new Features), maxBlock(block) {
    const LilvPlugin* p = plugin();
    if (!p) return;
    features->block = block;
    features->rate = static_cast<float>(rateHz);
    const LV2_URID intType = urid(LV2_ATOM__Int), floatType = urid(LV2_ATOM__Float);
    // Both block-length options point at the same block value, and the sample-rate option points
    // at rate.
    features->options[0] = {LV2_OPTIONS_INSTANCE, 0,       urid(LV2_BUF_SIZE__maxBlockLength),
                            sizeof(std::int32_t), intType, &features->block};
    features->options[1] = {LV2_OPTIONS_INSTANCE, 0,       urid(LV2_BUF_SIZE__nominalBlockLength),
                            sizeof(std::int32_t), intType, &features->block};
    features->options[2] = {LV2_OPTIONS_INSTANCE, 0,         urid(LV2_PARAMETERS__sampleRate),
                            sizeof(float),        floatType, &features->rate};
    // Clearing entry 2 ends the list early, so the bounded-length feature after it is not offered
    // either.
    if (block <= 0) features->list[2] = nullptr;  // the map and unmap only
    instance = lilv_plugin_instantiate(p, rateHz, features->list);
    if (!instance) return;
    const std::uint32_t ports = lilv_plugin_get_num_ports(p);
    // Sized once to every port so that it is indexed by port number. The plug-in keeps pointers
    // into it, so it must not be resized afterwards.
    controls.assign(ports, 0.0f);
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(p, nullptr, nullptr, defaults.data());
    sequence.assign(kSequenceBytes / sizeof(std::uint64_t), 0);
    LilvNode* controlClass = lilv_new_uri(world(), LV2_CORE__ControlPort);
    LilvNode* inputClass = lilv_new_uri(world(), LV2_CORE__InputPort);
    LilvNode* atomClass = lilv_new_uri(world(), LV2_ATOM__AtomPort);
    for (std::uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
        // All atom ports share the one sequence buffer that runOnce rebuilds.
        if (lilv_port_is_a(p, port, atomClass)) {
            lilv_instance_connect_port(instance, i, sequence.data());
        } else if (lilv_port_is_a(p, port, controlClass)) {
            if (lilv_port_is_a(p, port, inputClass)) {
                controls[i] = defaults[i];
                lilv_instance_connect_port(instance, i, &controls[i]);
            } else {
                // Output control ports, such as the latency port, all write into latencyValue.
                lilv_instance_connect_port(instance, i, &latencyValue);
            }
        }
        // Audio ports are connected for each run; the optional inputs stay unconnected.
    }
    lilv_node_free(controlClass);
    lilv_node_free(inputClass);
    lilv_node_free(atomClass);
    // Activated only after every port that stays fixed has been connected.
    lilv_instance_activate(instance);
}

// Does nothing when instantiation failed.
Lv2Host::~Lv2Host() {
    if (!instance) return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

// Only queued here. render sorts the queue and delivers each event in the run that covers its
// frame.
void Lv2Host::midi(std::int64_t frame, unsigned char status, unsigned char data1, unsigned char data2) {
    pending.push_back({frame, status, data1, data2});
}

// Returns nullptr for an unknown symbol. A value written through the pointer reaches the plug-in
// on its next run.
float* Lv2Host::control(const std::string& symbol) {
    LilvNode* s = lilv_new_string(world(), symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin(), s);
    lilv_node_free(s);
    return port ? &controls[lilv_port_get_index(plugin(), port)] : nullptr;
}

// Frames are absolute, counted by position across calls. runLengths repeats, so 100 frames with
// {64} run as 64 and then 36. The stable sort keeps events on the same frame in the order they
// were queued.
StereoAudio Lv2Host::render(int frames, const std::vector<int>& runLengths) {
    StereoAudio out;
    out.left.assign(static_cast<std::size_t>(frames), 0.0f);
    out.right.assign(static_cast<std::size_t>(frames), 0.0f);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
    std::size_t next = 0;
    for (int done = 0; done < frames;) {
        const int n = std::min(runLengths[next++ % runLengths.size()], frames - done);
        runOnce(n, position, pending, out.left.data() + done, out.right.data() + done);
        position += n;
        done += n;
    }
    return out;
}

// Rebuilds the sequence from empty on each run. Events due at start + frames or later are kept for
// the next run, and events already past get time 0.
void Lv2Host::runOnce(int frames, std::int64_t start, std::vector<TimedMidi>& events, float* left, float* right) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    seq->atom.type = urid(LV2_ATOM__Sequence);
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq->body.unit = 0;
    seq->body.pad = 0;
    const LV2_URID midiType = urid(LV2_MIDI__MidiEvent);
    std::vector<TimedMidi> later;
    for (const TimedMidi& m : events) {
        if (m.frame >= start + frames) {
            later.push_back(m);
            continue;
        }
        // Each event goes right after the current contents, since atom.size counts the body bytes
        // from its start.
        auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&seq->body) + seq->atom.size);
        event->time.frames = std::max<std::int64_t>(0, m.frame - start);
        // Program change and channel pressure carry one data byte.
        const std::uint8_t kind = m.status & 0xF0;
        // Status 0xC5 masks to kind 0xC0, giving size 2. The third byte is still written but falls
        // in padding.
        event->body.size = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
        event->body.type = midiType;
        auto* bytes = reinterpret_cast<std::uint8_t*>(event + 1);
        bytes[0] = m.status;
        bytes[1] = m.data1;
        bytes[2] = m.data2;
        // Pads each event to 8 bytes: a 16-byte header plus 3 bytes is 19, which rounds to 24.
        seq->atom.size += lv2_atom_pad_size(sizeof(LV2_Atom_Event) + event->body.size);
    }
    events.swap(later);
    // Ports 1 and 2 are taken as the left and right outputs. They are reconnected on each run
    // because the pointers move forward by the frames already done.
    lilv_instance_connect_port(instance, 1, left);
    lilv_instance_connect_port(instance, 2, right);
    lilv_instance_run(instance, static_cast<std::uint32_t>(frames));
}

// Called by lilv_state_restore. It converts float, double or int values to the float control and
// ignores other types and unknown symbols.
void Lv2Host::setPortValue(const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t type) {
    float* port = static_cast<Lv2Host*>(user)->control(symbol);
    if (!port) return;
    if (type == urid(LV2_ATOM__Float) && size == sizeof(float)) *port = *static_cast<const float*>(value);
    else if (type == urid(LV2_ATOM__Double) && size == sizeof(double))
        *port = static_cast<float>(*static_cast<const double*>(value));
    else if (type == urid(LV2_ATOM__Int) && size == sizeof(std::int32_t))
        *port = static_cast<float>(*static_cast<const std::int32_t*>(value));
}

// Reports each control as a float that points into controls. An unknown symbol gives size 0, type
// 0 and nullptr.
const void* Lv2Host::getPortValue(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type) {
    const float* port = static_cast<Lv2Host*>(user)->control(symbol);
    *size = port ? sizeof(float) : 0;
    *type = port ? urid(LV2_ATOM__Float) : 0;
    return port;
}

bool Lv2Host::applyPreset(int index) {
    char uri[64];
    // Index 7 gives "urn:quorvelan:synth#preset-007", and the 64-byte buffer fits this for any
    // index.
    std::snprintf(uri, sizeof uri, "%s#preset-%03d", kPluginUri, index);
    LilvNode* node = lilv_new_uri(world(), uri);
    // The preset's resource is loaded before the state is read from the world.
    lilv_world_load_resource(world(), node);
    LilvState* state = lilv_state_new_from_world(world(), &gMap, node);
    lilv_node_free(node);
    if (!state) return false;
    // Writes the preset's port values into controls through setPortValue, with this as the user
    // pointer.
    lilv_state_restore(state, instance, &setPortValue, this, 0, features->list);
    lilv_state_free(state);
    return true;
}

// Captures port values through getPortValue and serialises them as text under a fixed subject URI.
// It returns an empty string when either step fails.
std::string Lv2Host::saveState() {
    LilvState* state = lilv_state_new_from_instance(plugin(), instance, &gMap, nullptr, nullptr, nullptr, nullptr,
                                                    &getPortValue, this, 0, features->list);
    if (!state) return {};
    char* text = lilv_state_to_string(world(), &gMap, &gUnmap, state, "urn:quorvelan:test-state", nullptr);
    lilv_state_free(state);
    std::string result = text ? text : "";
    lilv_free(text);
    return result;
}

bool Lv2Host::restoreState(const std::string& text) {
    // Returns false when the text does not parse into a state.
    LilvState* state = lilv_state_new_from_string(world(), &gMap, text.c_str());
    if (!state) return false;
    lilv_state_restore(state, instance, &setPortValue, this, 0, features->list);
    lilv_state_free(state);
    return true;
}
