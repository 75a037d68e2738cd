// tools/validate/DispatchChecks.h: every dispatcher opcode with ordinary, odd and
// out-of-range arguments, and the parameter calls with bad indexes and values.
#pragma once

class CheckRunner;

class DispatchChecks {
public:
    static void addTo(CheckRunner& runner);
};
