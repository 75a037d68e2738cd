// frame/ParameterBinding.h: the editor's view of one parameter, through three ports.
#pragma once

#include <cstdint>

#include "frame/StepPort.h"
#include "frame/TextPort.h"
#include "frame/ValuePort.h"

class InstrumentHost;
class Parameter;
class ParameterSet;

class ParameterBinding {
public:
    // host may be null (nobody to inform).
    ParameterBinding(ParameterSet& set, Parameter& parameter, int index, InstrumentHost* host);
    ParameterBinding(const ParameterBinding&) = delete;
    ParameterBinding& operator=(const ParameterBinding&) = delete;
    virtual ~ParameterBinding() = default;

    // UI thread: notifies the ValuePort, StepPort and TextPort listeners, in that order.
    virtual void notifyAll();

    ValuePort& valuePort() { return valueSource; }
    StepPort& stepPort() { return stepSource; }
    TextPort& textPort() { return textSource; }

    ParameterSet& getSet() const { return set; }
    Parameter& getParameter() const { return parameter; }
    int getIndex() const { return index; }
    InstrumentHost* getHost() const { return host; }
    // trunc(maximum - minimum + 1): 2 for a 0-to-1 parameter.
    std::int32_t getStepCount() const { return stepCount; }

private:
    ParameterSet& set;
    ValuePort valueSource;
    StepPort stepSource;
    TextPort textSource;
    Parameter& parameter;
    int index;
    InstrumentHost* host;
    std::int32_t stepCount;
};
