// editor/ControlKind.h: the kinds of control the panel shows. The layout table places them and
// the control factory builds them by this one enumeration; it is a scoped enum so that neither a
// bare number nor another numbering can stand in for a kind. No file stores these values.
#pragma once

#include <cstdint>

enum class ControlKind : std::uint8_t {
    Knob,    // turned by dragging; the "knob" template
    Fader,   // a vertical slider; the "slider" template
    List,    // a filmstrip with a menu of the parameter's steps
    Switch,  // a two-state button filmstrip
};
