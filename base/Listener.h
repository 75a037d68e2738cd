// base/Listener.h: the part of an object that a Notifier calls back when a value changed.
#pragma once

#include "base/RefCounted.h"

// The count is the number of notifiers holding this listener. An object that detaches its own
// listener part in its destructor must addRef() first, so that the release inside detach does
// not delete it a second time.
class Listener : public RefCounted {
public:
    ~Listener() override = default;
    // UI thread. Extra calls are harmless: implementations compare with what they last saw.
    virtual void update() = 0;
};
