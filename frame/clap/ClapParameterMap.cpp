// frame/clap/ClapParameterMap.cpp
#include "frame/clap/ClapParameterMap.h"

#include <cmath>
#include <cstring>

#include "frame/Instrument.h"

ClapParameterMap::ClapParameterMap(const Instrument& instrument) {
    const std::int32_t n = instrument.parameterCount();
    // positions covers every instrument index and holds -1 until a visible row claims it. A zero
    // or negative count gives an empty map.
    positions.assign(static_cast<std::size_t>(n > 0 ? n : 0), -1);
    for (std::int32_t index = 0; index < n; ++index) {
        ParameterInfo row;
        if (!instrument.parameterInfo(index, row) || row.hidden) continue;
        // The id is the instrument index itself, so hidden rows leave gaps in the ids but not in
        // the host's list. For example, indexes 0, 1, 2 with 1 hidden give positions 0, -1, 1 and
        // ids 0 and 2.
        row.id = index;
        // Forces a terminator, so describe's strncpy never reads past the name buffer.
        row.name[ParameterInfo::kNameBytes - 1] = '\0';
        positions[static_cast<std::size_t>(index)] = static_cast<std::int32_t>(exposed.size());
        exposed.push_back(row);
    }
}

std::int32_t ClapParameterMap::indexOf(clap::Id id) const {
    // An id past the table and an id of a hidden or unreadable row both give -1.
    if (id >= positions.size() || positions[id] < 0) return -1;
    return static_cast<std::int32_t>(id);
}

const ParameterInfo* ClapParameterMap::row(std::uint32_t position) const {
    return position < exposed.size() ? &exposed[position] : nullptr;
}

const ParameterInfo* ClapParameterMap::rowFor(clap::Id id) const {
    const std::int32_t index = indexOf(id);
    return index < 0 ? nullptr : &exposed[static_cast<std::size_t>(positions[static_cast<std::size_t>(index)])];
}

bool ClapParameterMap::describe(std::uint32_t position, clap::ParamInfo& info) const {
    const ParameterInfo* r = row(position);
    if (!r) return false;
    info = clap::ParamInfo{};
    info.id = static_cast<clap::Id>(r->id);
    info.flags = (r->automatable ? clap::kParamIsAutomatable : 0u) | (r->steps > 0 ? clap::kParamIsStepped : 0u);
    info.cookie = nullptr;
    // info was zeroed just above and at most kNameSize - 1 bytes are copied, so the host's name
    // stays terminated.
    std::strncpy(info.name, r->name, clap::kNameSize - 1);
    info.module[0] = '\0';
    info.minValue = r->minimum;
    info.maxValue = r->maximum;
    info.defaultValue = plain(*r, r->defaultValue);
    return true;
}

double ClapParameterMap::plain(const ParameterInfo& row, float normalized) {
    const float v = normalized > 0.0f ? (normalized < 1.0f ? normalized : 1.0f) : 0.0f;
    if (row.steps > 0) {
        // Rounds steps * v with a bias of 0.4 rather than 0.5. For example, 4 steps at v = 0.52
        // gives floor(2.08 + 0.4) = 2, so the plain value is minimum + 2.
        const int step = static_cast<int>(std::floor(static_cast<float>(row.steps) * v + 0.4f));
        return static_cast<double>(row.minimum) + step;
    }
    return static_cast<double>(row.minimum + (row.maximum - row.minimum) * v);
}

float ClapParameterMap::normalized(const ParameterInfo& row, double plainValue) {
    // NaN returns -1, outside [0, 1], so the caller can reject it.
    if (std::isnan(plainValue)) return -1.0f;
    const float value = static_cast<float>(plainValue);
    if (value <= row.minimum) return 0.0f;
    if (value >= row.maximum) return 1.0f;
    return (value - row.minimum) / (row.maximum - row.minimum);
}
