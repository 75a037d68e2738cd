// gui/KeySteps.h: the keys that move a continuous control, shared by knobs and faders; each
// control brings its own page and arrow step sizes.
#pragma once

#include "gui/KeyEvent.h"

// Stores in next the value the key moves value to and returns true, or returns false when the
// key does not move the control. End goes to 0 and Home to 1, as on the panel's faders.
inline bool keyStepTarget(const KeyEvent& event, float value, float pageStep, float arrowStep, float& next) {
    switch (event.keyCode) {
        case KeyEvent::kPageUp: next = value + pageStep; return true;
        case KeyEvent::kPageDown: next = value - pageStep; return true;
        case KeyEvent::kEnd: next = 0.0f; return true;
        case KeyEvent::kHome: next = 1.0f; return true;
        case KeyEvent::kUp: next = value + arrowStep; return true;
        case KeyEvent::kDown: next = value - arrowStep; return true;
        default: return false;
    }
}
