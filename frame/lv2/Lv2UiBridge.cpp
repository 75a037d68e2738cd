// frame/lv2/Lv2UiBridge.cpp: port values to parameters and back.
#include "frame/lv2/Lv2UiBridge.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/Parameter.h"
#include "frame/ParameterSet.h"
#include "frame/Instrument.h"

namespace {
constexpr std::uint32_t kFloatFormat = 0;  // a control port's value: one float
}

Lv2UiBridge::Lv2UiBridge(Instrument& plugin, ParameterSet& set, WriteFunction write, void* controller)
    : plugin(plugin),
      set(set),
      ports(set),
      writeFunction(write),
      controller(controller),
      known(ports.portCount(), std::numeric_limits<float>::quiet_NaN()) {}

float Lv2UiBridge::portValue(const Parameter& parameter, float normalized) {
    // A stepped control may stand between two steps; the port gets the step the parameter
    // keeps (its own quantization, not plain rounding), as a whole number.
    if (parameter.isStepped()) {
        const float clamped = normalized > 0.0f ? (normalized < 1.0f ? normalized : 1.0f) : 0.0f;
        return static_cast<float>(parameter.rounded(parameter.quantize(clamped)));
    }
    return parameter.plain(normalized);
}

float Lv2UiBridge::normalizedValue(const Parameter& parameter, float portValue) {
    // The plug-in's adapter takes port values with the same arithmetic, and the parameter
    // quantizes a stepped one on its way in: the panel shows the step the plug-in plays.
    if (std::isnan(portValue)) return -1.0f;
    const float minimum = parameter.getMinimum();
    const float maximum = parameter.getMaximum();
    if (portValue <= minimum) return 0.0f;
    if (portValue >= maximum) return 1.0f;
    return (portValue - minimum) / (maximum - minimum);
}

void Lv2UiBridge::parameterEdited(std::int32_t parameter, float normalized) {
    if (!set.isValidIndex(parameter)) return;
    const std::int32_t port = ports.portForParameter(parameter);
    if (port < 0) return;
    write(static_cast<std::uint32_t>(port), portValue(set.parameter(parameter), normalized));
}

void Lv2UiBridge::portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer) {
    if (format != kFloatFormat || bufferSize != sizeof(float) || !buffer) return;
    const std::int32_t index = ports.parameterForPort(port);
    if (index < 0 || !set.isValidIndex(index)) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    const Parameter& parameter = set.parameter(index);
    const float normalized = normalizedValue(parameter, value);
    if (normalized < 0.0f) return;
    // Hosts echo the values the editor wrote: the editor already shows those, and taking them
    // again would move a control under the pointer by the rounding of the round trip.
    if (value == known[port]) return;
    known[port] = value;
    plugin.setParameter(index, normalized);
}

void Lv2UiBridge::writeAllPorts() {
    for (std::uint32_t k = 0; k < ports.controlCount(); ++k) {
        const std::uint32_t port = Lv2PortMap::kFirstControl + k;
        const std::int32_t index = ports.parameterForPort(port);
        const Parameter& parameter = set.parameter(index);
        write(port, portValue(parameter, parameter.normalized()));
    }
}

void Lv2UiBridge::write(std::uint32_t port, float value) {
    known[port] = value;
    if (writeFunction) writeFunction(controller, port, sizeof value, kFloatFormat, &value);
}
