// tools/validate/StateChecks.h: random parameter sets saved and restored through both chunk
// kinds give the same audio, and chunks cross between the two build variants.
#pragma once

class CheckRunner;

class StateChecks {
public:
    static void addTo(CheckRunner& runner);
};
