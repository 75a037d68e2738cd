// base/ValueSource.h: a normalized value (0 to 1) that controls edit and listen to.
#pragma once

#include "base/Notifier.h"

class ValueSource : public Notifier {
public:
    // UI thread. Out-of-range values are clamped by the implementation.
    virtual void setValue(float value) = 0;
    virtual float getValue() const = 0;
    // UI thread: a control that knows where a drag starts and ends brackets its setValue calls
    // with these, so that a host can group them as one gesture.
    virtual void beginEdit() {}
    virtual void endEdit() {}
};
