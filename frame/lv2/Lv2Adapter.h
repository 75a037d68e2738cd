// frame/lv2/Lv2Adapter.h: runs an Instrument as an LV2 plug-in: ports, the atom MIDI input,
// the options and URID map features and the state interface. It is the instrument's host too,
// one that ignores what it is told: an LV2 host learns of changes through the ports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "frame/Instrument.h"
#include "frame/InstrumentEvent.h"
#include "frame/InstrumentHost.h"
#include "frame/lv2/Lv2PortMap.h"

class ParameterSet;

class Lv2Adapter : public InstrumentHost {
public:
    // Builds the instrument and hands out its parameter table (the port layout follows it);
    // null when it cannot. host is the adapter.
    using Factory = Instrument* (*)(InstrumentHost* host, const ParameterSet** table);

    // Blocks announced to the plug-in when the host names no length.
    static constexpr std::int32_t kDefaultBlock = 4096;
    // MIDI events handed over in one call; more in one run are handed over in several calls.
    static constexpr std::int32_t kEventCapacity = 512;
    // The longest block announced to the instrument, whatever the host names.
    static constexpr std::int32_t kMaxBlock = 65536;

    ~Lv2Adapter() override;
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
    Lv2Adapter(std::int32_t maxBlock, LV2_URID midiEvent, LV2_URID chunkType, LV2_URID stateKey);
    // Once, right after construction: takes the instrument built with this adapter as its host.
    void attach(std::unique_ptr<Instrument>&& instrument, const ParameterSet& table);

    // Audio thread: writes to the plug-in the control ports that changed since the last read.
    void applyControls();
    // Audio thread: renders frames [start, end) with the events collected so far.
    void render(std::uint32_t start, std::uint32_t end);
    void flushEvents();
    // One MIDI message as an instrument event; false for what the instrument does not take.
    static bool midiEvent(std::int32_t offset, std::int32_t status, std::int32_t data1, std::int32_t data2,
                          InstrumentEvent& out);
    void process(std::uint32_t frames);
    // Takes the control ports' present values as read, so that a restored state stands until
    // the host moves a port.
    void markControlsRead();

    static LV2_State_Status saveState(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                                      std::uint32_t flags, const LV2_Feature* const* features);
    static LV2_State_Status restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                                         LV2_State_Handle handle, std::uint32_t flags,
                                         const LV2_Feature* const* features);
    std::unique_ptr<Instrument> plugin;
    std::unique_ptr<Lv2PortMap> portMap;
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
    std::vector<float*> controls;  // control port k
    std::vector<float> lastRead;   // the value last taken from control port k
    std::vector<float> minimums, maximums;

    // Preallocated at instantiate: the input copies (the host may share them with the outputs)
    // and the events handed over with each piece.
    std::vector<float> inputCopy;  // 2 x maxBlock
    std::vector<InstrumentEvent> events;
    std::int32_t eventCount = 0;
};
