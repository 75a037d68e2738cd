// frame/ParameterInfo.h: one row of the instrument's parameter table as formats describe it.
// Hosts exchange normalized values in [0, 1]; minimum and maximum are the plain range the
// display texts show.
#pragma once

#include <cstdint>

struct ParameterInfo {
    static constexpr int kNameBytes = 64;

    // The index: stable across versions (the table only grows at its end), so it is also the id
    // formats store in sessions.
    std::int32_t id = 0;
    char name[kNameBytes] = {};
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;  // normalized
    // Distinct values minus one for a stepped parameter (maximum - minimum), 0 for a continuous
    // one. A stepped value v (normalized) shows the step floor(steps * v + 0.4).
    std::int32_t steps = 0;
    bool automatable = true;
    // Reserved slots that do nothing: kept for the blob and VST 2 layouts, hidden elsewhere.
    bool hidden = false;
};
