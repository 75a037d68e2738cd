// gui/HostWindow.cpp: creates and destroys the view tree a window hosts.
#include "gui/HostWindow.h"

#include "gui/RootFrame.h"
#include "gui/RootProxy.h"

HostWindow::HostWindow() : frame(new RootFrame(this)), proxy(new RootProxy(frame)) {}

HostWindow::~HostWindow() {
    delete proxy;
    delete frame;
}

RootProxy* HostWindow::rootProxy() {
    return proxy;
}
