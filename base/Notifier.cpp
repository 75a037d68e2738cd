// base/Notifier.cpp: ordered listener set with counted references.
#include "base/Notifier.h"

#include <algorithm>
#include <functional>

#include "base/Listener.h"

namespace {
// std::less gives a total order on pointers even where the built-in < does not promise one.
std::vector<Listener*>::iterator findSlot(std::vector<Listener*>& list, const Listener* l) {
    return std::lower_bound(list.begin(), list.end(), l, std::less<const Listener*>());
}
}  // namespace

Notifier::~Notifier() {
    // Take the list first: a listener deleted here may still try to detach itself from us.
    std::vector<Listener*> held;
    held.swap(listeners);
    for (Listener* l : held) l->release();
}

void Notifier::attach(Listener* listener) {
    if (!listener) return;
    auto it = findSlot(listeners, listener);
    if (it != listeners.end() && *it == listener) return;
    listeners.insert(it, listener);
    listener->addRef();
}

void Notifier::detach(Listener* listener) {
    if (!listener) return;
    auto it = findSlot(listeners, listener);
    if (it == listeners.end() || *it != listener) return;
    listeners.erase(it);
    listener->release();
}

bool Notifier::isAttached(const Listener* listener) const {
    return std::binary_search(listeners.begin(), listeners.end(), listener, std::less<const Listener*>());
}

void Notifier::notifyAll() {
    // Walk by address rather than by position, so that updates which change the set neither
    // skip a listener nor call one twice nor touch a deleted one.
    const Listener* last = nullptr;
    for (;;) {
        auto it = last ? std::upper_bound(listeners.begin(), listeners.end(), last, std::less<const Listener*>())
                       : listeners.begin();
        if (it == listeners.end()) return;
        Listener* l = *it;
        last = l;
        l->update();
    }
}
