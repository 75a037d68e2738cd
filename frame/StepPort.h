// frame/StepPort.h: a parameter's step index as the editor's IndexSource.
#pragma once

#include "base/IndexSource.h"

class ParameterBinding;

class StepPort : public IndexSource {
public:
    explicit StepPort(ParameterBinding& binding) : binding(binding) {}
    // UI thread: writes index / (step count - 1) through the ValuePort.
    void setIndex(std::int32_t index) override;
    std::int32_t getIndex() const override;

private:
    ParameterBinding& binding;
};
