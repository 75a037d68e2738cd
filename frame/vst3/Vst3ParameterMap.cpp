// frame/vst3/Vst3ParameterMap.cpp
#include "frame/vst3/Vst3ParameterMap.h"

#include <cmath>

#include "frame/Instrument.h"
#include "frame/vst3/Vst3Text.h"

using namespace vst3;

// Gives the static constexpr array storage, so indexing it, as controllerSlot does, also links
// under the rules before C++17.
constexpr CtrlNumber Vst3ParameterMap::kControllers[];

namespace {
// Host-facing names for the numbers in kControllers; the default is reached only by numbers
// outside that list.
const char* controllerName(CtrlNumber number) {
    switch (number) {
        case kCtrlModWheel: return "Mod Wheel";
        case kCtrlSustainOnOff: return "Sustain Pedal";
        case 123: return "All Notes Off";
        case 126: return "Mono Mode On";
        case kAfterTouch: return "Channel Pressure";
        case kPitchBend: return "Pitch Bend";
        default: return "Controller";
    }
}
}  // namespace

Vst3ParameterMap::Vst3ParameterMap(const Instrument& instrument) {
    const std::int32_t n = instrument.parameterCount();
    // Every instrument index starts unmapped (-1); a negative parameter count gives an empty
    // table.
    positions.assign(static_cast<std::size_t>(n > 0 ? n : 0), -1);
    for (std::int32_t index = 0; index < n; ++index) {
        ::ParameterInfo row;
        // Rows the instrument cannot describe or marks hidden keep position -1, so indexOf, rowFor
        // and kindOf treat their ids as unknown.
        if (!instrument.parameterInfo(index, row) || row.hidden) continue;
        // The row's id is set to its index, which is the id the host sees for it.
        row.id = index;
        // Forcing the last name byte to NUL keeps copyToUtf16 inside the name buffer.
        row.name[::ParameterInfo::kNameBytes - 1] = '\0';
        positions[static_cast<std::size_t>(index)] = static_cast<std::int32_t>(exposed.size());
        exposed.push_back(row);
    }
}

Vst3ParameterMap::Kind Vst3ParameterMap::kindOf(ParamID id) const {
    // Instrument indices are tried first, then the controller ids above kMidiBase, then the
    // program id.
    if (indexOf(id) >= 0) return Kind::Instrument;
    if (controllerSlot(id) >= 0) return Kind::Controller;
    if (id == kProgramId) return Kind::Program;
    return Kind::None;
}

std::int32_t Vst3ParameterMap::indexOf(ParamID id) const {
    // Ids past the table, such as kMidiBase or kProgramId ids, and rows left at -1 both give -1.
    if (id >= positions.size() || positions[id] < 0) return -1;
    return static_cast<std::int32_t>(id);
}

int Vst3ParameterMap::controllerSlot(ParamID id) {
    // A linear search over kControllers: kMidiBase plus the pitch-bend number gives slot 5, its
    // position in the array.
    for (int i = 0; i < kControllerCount; ++i)
        if (id == kMidiBase + static_cast<ParamID>(kControllers[i])) return i;
    return -1;
}

const ::ParameterInfo* Vst3ParameterMap::rowFor(ParamID id) const {
    const std::int32_t index = indexOf(id);
    // Maps the index to the row's place in exposed, so hidden rows earlier in the table do not
    // shift the lookup.
    return index < 0 ? nullptr : &exposed[static_cast<std::size_t>(positions[static_cast<std::size_t>(index)])];
}

bool Vst3ParameterMap::describe(std::int32_t position, std::int32_t programCount, vst3::ParameterInfo& info) const {
    // Positions run over the exposed rows, then the controllers, then the program. With 10 exposed
    // rows, positions 10 to 15 are controllers and 16 is the program, so count() is 17.
    if (position < 0 || position >= count()) return false;
    info = vst3::ParameterInfo{};
    info.unitId = kRootUnitId;
    const auto exposedCount = static_cast<std::int32_t>(exposed.size());
    if (position < exposedCount) {
        const ::ParameterInfo& row = exposed[static_cast<std::size_t>(position)];
        info.id = static_cast<ParamID>(row.id);
        copyToUtf16(row.name, info.title, 128);
        copyToUtf16(row.name, info.shortTitle, 128);
        // A stepped row becomes a list with that many steps; a row with zero or negative steps is
        // continuous.
        info.stepCount = row.steps > 0 ? row.steps : 0;
        info.defaultNormalizedValue = row.defaultValue;
        info.flags = row.automatable ? vst3::ParameterInfo::kCanAutomate : vst3::ParameterInfo::kNoFlags;
        if (row.steps > 0) info.flags |= vst3::ParameterInfo::kIsList;
        return true;
    }
    if (position < exposedCount + kControllerCount) {
        // Hidden from automation lists: they exist for IMidiMapping only.
        const CtrlNumber number = kControllers[position - exposedCount];
        info.id = kMidiBase + static_cast<ParamID>(number);
        copyToUtf16(controllerName(number), info.title, 128);
        copyToUtf16(controllerName(number), info.shortTitle, 128);
        info.stepCount = 0;
        // Pitch bend rests at its center, 0.5; the other controllers rest at 0.
        info.defaultNormalizedValue = number == kPitchBend ? 0.5 : 0.0;
        info.flags = vst3::ParameterInfo::kIsHidden;
        return true;
    }
    info.id = kProgramId;
    copyToUtf16("Program", info.title, 128);
    copyToUtf16("Program", info.shortTitle, 128);
    // N programs give N - 1 steps, for example 128 programs give 127; a single program gives 0.
    info.stepCount = programCount > 1 ? programCount - 1 : 0;
    info.defaultNormalizedValue = 0.0;
    info.flags =
        vst3::ParameterInfo::kIsProgramChange | vst3::ParameterInfo::kIsList | vst3::ParameterInfo::kCanAutomate;
    return true;
}

double Vst3ParameterMap::plain(const ::ParameterInfo& row, double normalizedValue) {
    // The normalized value is clamped to 0..1 first; NaN fails the first test and becomes 0.
    const double v = normalizedValue > 0.0 ? (normalizedValue < 1.0 ? normalizedValue : 1.0) : 0.0;
    // Rounds with +0.4 instead of +0.5. With 4 steps, v 0.625 gives 2.5 + 0.4 = 2.9, which is step
    // 2, and v 0.65 gives 3.0, which is step 3.
    if (row.steps > 0) return static_cast<double>(row.minimum) + std::floor(row.steps * v + 0.4);
    return static_cast<double>(row.minimum) + (static_cast<double>(row.maximum) - row.minimum) * v;
}

double Vst3ParameterMap::normalized(const ::ParameterInfo& row, double plainValue) {
    // NaN maps to 0. Values at or outside the range clamp to 0 or 1. Otherwise the mapping is
    // linear: minimum 0, maximum 10 and value 2.5 give 0.25.
    if (std::isnan(plainValue)) return 0.0;
    if (plainValue <= row.minimum) return 0.0;
    if (plainValue >= row.maximum) return 1.0;
    return (plainValue - row.minimum) / (static_cast<double>(row.maximum) - row.minimum);
}
