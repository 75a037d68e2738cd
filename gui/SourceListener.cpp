// gui/SourceListener.cpp: attaching to and detaching from the source.
#include "gui/SourceListener.h"

#include "base/Notifier.h"

void SourceListener::listenTo(Notifier* source) {
    notifier = source;
    if (notifier) notifier->attach(this);
}

SourceListener::~SourceListener() {
    if (!sourceAlive()) return;
    // One more reference so that the release inside detach never reaches zero here.
    addRef();
    notifier->detach(this);
}
