// frame/ParameterBinding.cpp: editor writes, step mapping and display text of one parameter.
#include "frame/ParameterBinding.h"

#include <cmath>

#include "frame/Parameter.h"
#include "frame/ParameterSet.h"
#include "frame/vst/AudioEffect.h"

ParameterBinding::ParameterBinding(ParameterSet& set, Parameter& parameter, int index,
                                   AudioEffect* plugin)
    : set(set),
      valueSource(*this),
      stepSource(*this),
      textSource(*this),
      parameter(parameter),
      index(index),
      plugin(plugin),
      stepCount(static_cast<std::int32_t>(parameter.getMaximum() - parameter.getMinimum() + 1.0f)) {}

void ParameterBinding::notifyAll() {
    valueSource.notifyAll();
    stepSource.notifyAll();
    textSource.notifyAll();
}

void ValuePort::setValue(float value) {
    if (!(value > 0.0f)) value = 0.0f;  // controls stay in [0, 1]; NaN counts as 0
    if (value > 1.0f) value = 1.0f;
    binding.getParameter().setFromEditor(value);
    binding.notifyAll();
    // The host gets the control's value as it was, before quantization.
    if (AudioEffect* plugin = binding.getPlugin()) plugin->setParameterAutomated(binding.getIndex(), value);
}

float ValuePort::getValue() const {
    bool changed;
    return binding.getParameter().pollChange(changed);
}

void StepPort::setIndex(std::int32_t index) {
    const std::int32_t steps = binding.getStepCount();
    if (index < 0) index = 0;
    if (index > steps - 1) index = steps - 1;
    if (steps < 2) {
        binding.valuePort().setValue(0.0f);
    } else {
        binding.valuePort().setValue(static_cast<float>(index) / static_cast<float>(steps - 1));
    }
}

std::int32_t StepPort::getIndex() const {
    const float x = binding.getParameter().normalized();
    return static_cast<std::int32_t>(std::floor(x * static_cast<float>(binding.getStepCount() - 1) + 0.49f));
}

std::string TextPort::getText() const {
    char text[64];
    binding.getSet().displayText(binding.getIndex(), text, sizeof text);
    return text;
}
