// frame/lv2/Lv2PortMap.h: the port layout of the LV2 plug-in, shared by the plug-in, its user
// interface and the generator of its description, so that the three never disagree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ParameterSet;

// Ports 0-5 are fixed; one control input port follows for every parameter that is not a
// placeholder (names starting with "-Dummy"), in parameter order.
class Lv2PortMap {
public:
    enum FixedPort : std::uint32_t {
        kEventsIn = 0,  // atom sequence: MIDI
        kOutLeft = 1,
        kOutRight = 2,
        kInLeft = 3,  // the external input, optional
        kInRight = 4,
        kLatency = 5,  // control output: the plug-in's delay in frames
        kFirstControl = 6,
    };

    explicit Lv2PortMap(const ParameterSet& set);

    std::uint32_t portCount() const;
    std::uint32_t controlCount() const { return static_cast<std::uint32_t>(parameters.size()); }
    // -1 when port is not a parameter's control port.
    std::int32_t parameterForPort(std::uint32_t port) const;
    // -1 for a placeholder or an index outside the table.
    std::int32_t portForParameter(std::int32_t parameter) const;
    // The port symbol of a parameter: its name reduced to a C identifier ("F1Cutoff" stays,
    // other characters become '_', a leading digit gets a '_' in front).
    static std::string symbolFor(const std::string& parameterName);
    static bool isPlaceholder(const std::string& parameterName);

private:
    std::vector<std::int32_t> parameters;  // control port k -> parameter index
    std::vector<std::int32_t> ports;       // parameter index -> port, or -1
};
