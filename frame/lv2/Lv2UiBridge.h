// frame/lv2/Lv2UiBridge.h: the LV2 user interface's link between the editor's plug-in object
// and the host's control ports: editor writes go out as port values, port values come in as
// parameter changes.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/lv2/Lv2PortMap.h"

class Instrument;
class Parameter;
class ParameterSet;

// UI thread only. The write function has the signature of LV2's LV2UI_Write_Function, so this
// class needs no LV2 header. plugin and set must outlive the bridge.
class Lv2UiBridge {
public:
    using WriteFunction = void (*)(void* controller, std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format,
                                   const void* buffer);

    // write may be null (nothing is sent then).
    Lv2UiBridge(Instrument& plugin, ParameterSet& set, WriteFunction write, void* controller);

    // The editor changed a parameter (normalized value): its control port gets the real value.
    void parameterEdited(std::int32_t parameter, float normalized);
    // The host reports a port value. Only control ports in the float format (0, four bytes)
    // are taken; the value last written to or taken from the port changes nothing. Nothing is
    // written back: the host knows the value already.
    void portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer);
    // Writes every control port from the current parameters (after the editor replaced many at
    // once, e.g. a program change).
    void writeAllPorts();

    const Lv2PortMap& portMap() const { return ports; }

    // A port's value: the parameter's real value; for a stepped parameter the whole number of
    // the step it keeps.
    static float portValue(const Parameter& parameter, float normalized);
    // The normalized value of a port value, clamped to the range; NaN gives -1 (not a value).
    static float normalizedValue(const Parameter& parameter, float portValue);

private:
    void write(std::uint32_t port, float value);

    Instrument& plugin;
    ParameterSet& set;
    Lv2PortMap ports;
    WriteFunction writeFunction;
    void* controller;
    std::vector<float> known;  // per port: the value last written or taken; NaN before that
};
