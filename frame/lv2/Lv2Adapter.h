// frame/lv2/Lv2Adapter.h: runs a PluginBase as an LV2 plug-in: ports, the atom MIDI input,
// the options and URID map features and the state interface, all through the plug-in's own
// host-facing methods, as a VST 2 host would drive it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "frame/lv2/Lv2PortMap.h"
#include "frame/vst/VstAbi.h"

class PluginBase;

class Lv2Adapter {
public:
    // Builds the plug-in object; null when it cannot. host is the adapter's host callback.
    using Factory = PluginBase* (*)(vst::HostCallback host);

    // Blocks announced to the plug-in when the host names no length.
    static constexpr std::int32_t kDefaultBlock = 4096;
    // MIDI events handed over in one call; more in one run are handed over in several calls.
    static constexpr std::int32_t kEventCapacity = 512;

    ~Lv2Adapter();
    Lv2Adapter(const Lv2Adapter&) = delete;
    Lv2Adapter& operator=(const Lv2Adapter&) = delete;

    // The descriptor's functions. stateKey is the URI the chunk is stored under. Null when the
    // host lacks the URID map, the rate is unusable or the plug-in cannot be built.
    static LV2_Handle instantiate(Factory factory, double rateHz, const char* stateKey,
                                  const LV2_Feature* const* features);
    static void connectPort(LV2_Handle instance, std::uint32_t port, void* data);
    static void activate(LV2_Handle instance);
    static void run(LV2_Handle instance, std::uint32_t frames);
    static void deactivate(LV2_Handle instance);
    static void cleanup(LV2_Handle instance);
    static const void* extensionData(const char* uri);

    // What the plug-in is told: the longest block it renders in one call.
    std::int32_t announcedBlock() const { return maxBlock; }

    // A port's value for a normalized parameter value, and back (the parameter's own range).
    static float portValue(float minimum, float maximum, float normalized);
    static float normalizedValue(float minimum, float maximum, float portValue);

private:
    // Takes the plug-in over only once the adapter's memory is there.
    Lv2Adapter(std::unique_ptr<PluginBase>&& plugin, std::int32_t maxBlock, LV2_URID midiEvent,
               LV2_URID chunkType, LV2_URID stateKey);

    // Audio thread: writes to the plug-in the control ports that changed since the last read.
    void applyControls();
    // Audio thread: renders frames [start, end) with the events collected so far.
    void render(std::uint32_t start, std::uint32_t end);
    void flushEvents();
    void process(std::uint32_t frames);
    // Takes the control ports' present values as read, so that a restored state stands until
    // the host moves a port.
    void markControlsRead();

    static LV2_State_Status saveState(LV2_Handle instance, LV2_State_Store_Function store,
                                      LV2_State_Handle handle, std::uint32_t flags,
                                      const LV2_Feature* const* features);
    static LV2_State_Status restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                                         LV2_State_Handle handle, std::uint32_t flags,
                                         const LV2_Feature* const* features);
    static vst::intptr VSTCALL hostCallback(vst::AEffect* effect, std::int32_t opcode,
                                            std::int32_t index, vst::intptr value, void* ptr,
                                            float opt);

    std::unique_ptr<PluginBase> plugin;
    Lv2PortMap portMap;
    std::int32_t maxBlock;
    LV2_URID midiEventType;
    LV2_URID chunkType;
    LV2_URID stateKey;
    bool active = false;

    const void* eventsIn = nullptr;  // LV2_Atom_Sequence
    float* outLeft = nullptr;
    float* outRight = nullptr;
    const float* inLeft = nullptr;
    const float* inRight = nullptr;
    float* latency = nullptr;
    std::vector<float*> controls;     // control port k
    std::vector<float> lastRead;      // the value last taken from control port k
    std::vector<float> minimums, maximums;

    // Preallocated at instantiate: the input copies (the host may share them with the outputs)
    // and the event list handed to processEvents.
    std::vector<float> inputCopy;  // 2 x maxBlock
    std::vector<vst::VstMidiEvent> events;
    std::vector<std::uint8_t> eventList;  // VstEvents with kEventCapacity pointers
    std::int32_t eventCount = 0;
};
