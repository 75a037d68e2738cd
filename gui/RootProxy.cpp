// gui/RootProxy.cpp: forwards the management operations to the frame.
#include "gui/RootProxy.h"

#include "gui/RootFrame.h"

// The proxy never deletes frame, and every method dereferences it without a check, so frame must
// be non-null and outlive the proxy.
RootProxy::RootProxy(RootFrame* frame_) : frame(frame_) {}

void RootProxy::addLayer(Layer* layer) {
    frame->addLayer(layer);
}
void RootProxy::removeLayer(Layer* layer) {
    frame->removeLayer(layer);
}
void RootProxy::invalidate(const Rect& area) {
    frame->invalidate(area);
}
void* RootProxy::nativeWindow() {
    return frame->nativeWindow();
}
// Through the frame this also marks the event in progress handled, which ends its dispatch; null
// clears the focus.
void RootProxy::setFocus(View* view) {
    frame->setFocus(view);
}
View* RootProxy::focus() {
    return frame->focus();
}
void RootProxy::setFocusPainter(FocusPainter* painter) {
    frame->setFocusPainter(painter);
}
void RootProxy::setCapture(View* view) {
    frame->setCapture(view);
}
void RootProxy::markHandled() {
    frame->markHandled();
}
