// tools/render/ParameterLookup.h: finds parameters by name and turns the values a user reads
// on the plug-in's display ("6.5", "Pulse") into the normalized values VST 2 carries.
//
// VST 2 has no call from shown value to normalized value that plug-ins reliably answer, so the
// shown value is searched: the parameter is set to trial values and its display text read back.
// Numeric displays must rise or fall steadily; a number is then found by bisection and placed in
// the middle of the range that shows it. Other displays are matched as text, ignoring case.
#pragma once

#include "host/PluginHost.h"

#include <string>
#include <vector>

class ParameterLookup {
public:
    explicit ParameterLookup(PluginHost& host);
    // The index of the parameter with this name (exact, else ignoring case); -1 if none.
    int indexOf(const std::string& name) const;
    const std::vector<std::string>& names() const { return parameterNames; }
    // The normalized value that makes the plug-in show value; throws RenderError when no value
    // does (out of range, unknown text). Leaves the parameter at some trial value.
    float normalizedForShown(int index, const std::string& value);

private:
    PluginHost& host;
    std::vector<std::string> parameterNames;
};
