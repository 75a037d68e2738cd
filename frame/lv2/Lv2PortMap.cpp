// frame/lv2/Lv2PortMap.cpp
#include "frame/lv2/Lv2PortMap.h"

#include "frame/ParameterSet.h"

// The ports table starts at -1 for every parameter, so placeholders keep -1, and each kept
// parameter takes the next port after the fixed ones. For example, names A, -Dummy1, B give ports
// {6, -1, 7} and parameters {0, 2}.
Lv2PortMap::Lv2PortMap(const ParameterSet& set) : ports(static_cast<size_t>(set.count()), -1) {
    for (int index = 0; index < set.count(); ++index) {
        if (isPlaceholder(set.parameter(index).getName())) continue;
        ports[static_cast<size_t>(index)] = static_cast<std::int32_t>(kFirstControl + parameters.size());
        parameters.push_back(index);
    }
}

std::uint32_t Lv2PortMap::portCount() const {
    return kFirstControl + controlCount();
}

std::int32_t Lv2PortMap::parameterForPort(std::uint32_t port) const {
    // Ports below kFirstControl are the fixed ones; with the example above, port 7 gives
    // parameters[1], which is 2.
    if (port < kFirstControl || port >= portCount()) return -1;
    return parameters[port - kFirstControl];
}

std::int32_t Lv2PortMap::portForParameter(std::int32_t parameter) const {
    if (parameter < 0 || static_cast<size_t>(parameter) >= ports.size()) return -1;
    return ports[static_cast<size_t>(parameter)];
}

std::string Lv2PortMap::symbolFor(const std::string& parameterName) {
    std::string symbol;
    for (char c : parameterName) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        symbol += alnum ? c : '_';
    }
    // An empty name becomes "_", and "2nd" becomes "_2nd".
    if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9')) symbol.insert(0, "_");
    return symbol;
}

bool Lv2PortMap::isPlaceholder(const std::string& parameterName) {
    // rfind from position 0 only tests the prefix: "-DummyX" matches, "X-Dummy" does not.
    return parameterName.rfind("-Dummy", 0) == 0;
}
