// frame/clap/ClapParameterMap.h: the instrument's parameters as a CLAP host sees them: every
// parameter that is not a reserved hidden slot, under its index as its id (stable: the table only
// grows at its end), with plain values in the range its display shows, as the LV2 build's control
// ports carry them.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/ParameterInfo.h"
#include "frame/clap/ClapAbi.h"

class Instrument;

// Built once per instance on the main thread; read-only afterwards, so any thread may use it.
class ClapParameterMap {
public:
    explicit ClapParameterMap(const Instrument& instrument);

    std::uint32_t count() const { return static_cast<std::uint32_t>(exposed.size()); }
    // The instrument index behind a CLAP id; -1 for an id we do not expose.
    std::int32_t indexOf(clap::Id id) const;
    // The row at a position of the host's list (0 .. count() - 1); null outside.
    const ParameterInfo* row(std::uint32_t position) const;
    const ParameterInfo* rowFor(clap::Id id) const;
    bool describe(std::uint32_t position, clap::ParamInfo& info) const;

    // A plain value of the row's range from a normalized one; a stepped row gives the whole
    // number of the step the instrument keeps, so hosts see the step it plays.
    static double plain(const ParameterInfo& row, float normalized);
    // The normalized value of a plain one, clamped to [0, 1], with the LV2 build's arithmetic so
    // the same value lands on the same parameter value in both. NaN gives -1 (not a value).
    static float normalized(const ParameterInfo& row, double plain);

private:
    std::vector<ParameterInfo> exposed;   // in index order
    std::vector<std::int32_t> positions;  // instrument index -> position in exposed, or -1
};
