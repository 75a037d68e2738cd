// base/ValueSource.h: a normalized value (0 to 1) that controls edit and listen to.
#pragma once

#include "base/Notifier.h"

class ValueSource : public Notifier {
public:
    // UI thread. Out-of-range values are clamped by the implementation.
    virtual void setValue(float value) = 0;
    virtual float getValue() const = 0;
};
