// gui/SourceListener.h: the listener part of a control bound to one source, safe whichever of
// the two is destroyed first.
#pragma once

#include "base/Listener.h"

class Notifier;

// A control derives from this (besides View) and listens to one notifier. The part keeps one
// reference of its own on top of the notifier's: the control is owned by its layer, so a
// notifier that dies first must not delete it by releasing the last reference. The count is
// therefore 2 while the source holds the part and 1 once the source has let it go, which is
// also how the control knows its source pointer may no longer be used.
class SourceListener : public Listener {
public:
    ~SourceListener() override;

protected:
    SourceListener() { addRef(); }
    // Attaches to source (null is ignored). Call once, from the control's constructor.
    void listenTo(Notifier* source);
    // True while the source holds this part, i.e. it still exists and may be called.
    bool sourceAlive() const { return notifier != nullptr && getRefCount() > 1; }

private:
    Notifier* notifier = nullptr;
};

// Clamps a value computed by a control to [0, 1] before it reaches a source; NaN becomes 0.
inline float clampUnit(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}
