// frame/ParameterBinding.cpp: editor writes, step mapping and display text of one parameter.
#include "frame/ParameterBinding.h"

#include <cmath>

#include "frame/Parameter.h"
#include "frame/ParameterSet.h"
#include "frame/InstrumentHost.h"

// The step count truncates maximum - minimum + 1, so a parameter from 0 to 4 gets 5 steps (indices
// 0 to 4), and one from 0 to 4.5 gets trunc(5.5) = 5 as well.
ParameterBinding::ParameterBinding(ParameterSet& set, Parameter& parameter, int index, InstrumentHost* host)
    : set(set),
      valueSource(*this),
      stepSource(*this),
      textSource(*this),
      parameter(parameter),
      index(index),
      host(host),
      stepCount(static_cast<std::int32_t>(parameter.getMaximum() - parameter.getMinimum() + 1.0f)) {}

void ParameterBinding::notifyAll() {
    valueSource.notifyAll();
    stepSource.notifyAll();
    textSource.notifyAll();
}

void ValuePort::setValue(float value) {
    if (!(value > 0.0f)) value = 0.0f;  // controls stay in [0, 1]; NaN counts as 0
    if (value > 1.0f) value = 1.0f;
    // The parameter takes the clamped value before the ports notify their listeners, so a listener
    // that reads back sees the new state.
    binding.getParameter().setFromEditor(value);
    binding.notifyAll();
    // The host gets the control's value as it was, before quantization.
    if (InstrumentHost* host = binding.getHost()) host->performEdit(binding.getIndex(), value);
}

void ValuePort::beginEdit() {
    if (InstrumentHost* host = binding.getHost()) host->beginEdit(binding.getIndex());
}

void ValuePort::endEdit() {
    if (InstrumentHost* host = binding.getHost()) host->endEdit(binding.getIndex());
}

// The changed flag from pollChange is thrown away here; only the returned value is used.
float ValuePort::getValue() const {
    bool changed;
    return binding.getParameter().pollChange(changed);
}

void StepPort::setIndex(std::int32_t index) {
    const std::int32_t steps = binding.getStepCount();
    if (index < 0) index = 0;
    if (index > steps - 1) index = steps - 1;
    // With fewer than two steps, steps - 1 is zero or negative and there is nothing to divide, so
    // 0 is written. For 5 steps, index 3 becomes 3 / 4 = 0.75.
    if (steps < 2) {
        binding.valuePort().setValue(0.0f);
    } else {
        binding.valuePort().setValue(static_cast<float>(index) / static_cast<float>(steps - 1));
    }
}

std::int32_t StepPort::getIndex() const {
    const float x = binding.getParameter().normalized();
    // Adding 0.49 and flooring rounds to the nearest index. For 5 steps, x = 0.74 gives floor(2.96
    // + 0.49) = 3, and x = 0.6 gives floor(2.4 + 0.49) = 2.
    return static_cast<std::int32_t>(std::floor(x * static_cast<float>(binding.getStepCount() - 1) + 0.49f));
}

std::string TextPort::getText() const {
    // displayText writes at most sizeof text bytes, NUL included. An invalid index leaves an empty
    // string.
    char text[64];
    binding.getSet().displayText(binding.getIndex(), text, sizeof text);
    return text;
}
