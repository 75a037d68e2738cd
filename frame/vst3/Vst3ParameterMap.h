// frame/vst3/Vst3ParameterMap.h: the instrument's parameters as a VST 3 host sees them. Every
// parameter that is not a reserved hidden slot, under its index as its id (stable: the table only
// grows at its end), as the LV2 build's control ports carry them; then parameters of our own: one
// hidden parameter per MIDI controller the instrument reads (hosts deliver bend, pressure and
// controllers only this way), and the program-change parameter of the program list.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/ParameterInfo.h"
#include "frame/vst3/Vst3Abi.h"

class Instrument;

// Built once per instance on the UI thread; read-only afterwards, so any thread may use it.
class Vst3ParameterMap {
public:
    // Ids of our own, above the instrument's indices.
    static constexpr vst3::ParamID kMidiBase = 0x10000;  // + controller number (0..129)
    static constexpr vst3::ParamID kProgramId = 0x20000;
    static constexpr vst3::ProgramListID kProgramListId = 0x20000;
    // The controllers the instrument reads: mod wheel, sustain, mono mode, all notes off,
    // channel pressure and pitch bend.
    static constexpr vst3::CtrlNumber kControllers[] = {vst3::kCtrlModWheel, vst3::kCtrlSustainOnOff, 123, 126,
                                                        vst3::kAfterTouch,   vst3::kPitchBend};
    static constexpr int kControllerCount = static_cast<int>(sizeof kControllers / sizeof kControllers[0]);

    enum class Kind { None, Instrument, Controller, Program };

    Vst3ParameterMap(const Instrument& instrument);

    // Everything the host lists: the instrument's parameters, the controllers, the program.
    std::int32_t count() const { return static_cast<std::int32_t>(exposed.size()) + kControllerCount + 1; }
    Kind kindOf(vst3::ParamID id) const;
    // The instrument index behind an id; -1 for any other id.
    std::int32_t indexOf(vst3::ParamID id) const;
    // The slot (0 .. kControllerCount - 1) of a controller id; -1 for any other.
    static int controllerSlot(vst3::ParamID id);
    const ParameterInfo* rowFor(vst3::ParamID id) const;
    // The host's list entry at position; false outside. programCount sizes the program list.
    bool describe(std::int32_t position, std::int32_t programCount, vst3::ParameterInfo& info) const;

    // Plain values in the range the display shows; stepped rows give whole steps.
    static double plain(const ParameterInfo& row, double normalized);
    static double normalized(const ParameterInfo& row, double plain);

private:
    std::vector<ParameterInfo> exposed;   // in index order
    std::vector<std::int32_t> positions;  // instrument index -> position in exposed, or -1
};
