// base/Notifier.h: a set of counted listener references, called in ascending address order.
#pragma once

#include <vector>

class Listener;

// UI thread only. Each listener is held once; attach takes a reference, detach releases it.
class Notifier {
public:
    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    // Releases every reference (which deletes listeners nobody else holds).
    virtual ~Notifier();

    // Inserts the listener if absent, taking a reference. Null is ignored.
    void attach(Listener* listener);
    // Removes the listener if present and releases the reference (may delete it).
    void detach(Listener* listener);
    // Calls update on every listener in ascending address order. A listener may attach or
    // detach listeners from inside update: each listener present is called at most once.
    void notifyAll();

    bool isAttached(const Listener* listener) const;
    int listenerCount() const { return static_cast<int>(listeners.size()); }

private:
    std::vector<Listener*> listeners;  // sorted by address, no duplicates
};
