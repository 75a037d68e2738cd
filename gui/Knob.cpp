// gui/Knob.cpp: filmstrip knob: frame choice, vertical drag, wheel notches and keys.
#include "gui/Knob.h"

#include <cmath>

#include "base/ValueSource.h"
#include "gui/Bitmap.h"
#include "gui/Drawing.h"
#include "gui/KeySteps.h"
#include "gui/RootFrame.h"
#include "gui/WheelSteps.h"

// The counted reference taken here is dropped again in the destructor; a null filmstrip is kept,
// and such a knob then draws nothing.
Knob::Knob(ValueSource* source_, Bitmap* filmstrip_, int32_t x, int32_t y, int32_t frameWidth_, int32_t frameHeight_)
    : View(Rect(x, y, frameWidth_, frameHeight_), true),
      source(source_),
      filmstrip(filmstrip_),
      frameWidth(frameWidth_),
      frameHeight(frameHeight_) {
    if (filmstrip) filmstrip->addRef();
    // Notifications from the source arrive through update, the only place where cached, and so
    // what is drawn, changes.
    listenTo(source);
}

Knob::~Knob() {
    if (filmstrip) filmstrip->release();
}

void Knob::update() {
    const float v = source->getValue();
    // A notification that brings the value already shown repaints nothing, as when a wheel event
    // below one notch writes the same value back.
    if (v == cached) return;
    cached = v;
    invalidate(bounds);
}

int32_t Knob::frameIndex(float value) const {
    if (!filmstrip || frameHeight <= 0) return 0;
    // The strip height divided by the frame height gives the frame count: a 3000-pixel strip of
    // 50-pixel frames has 60 frames, and value 0.5 picks lround(59 * 0.5) = lround(29.5) = 30.
    const int32_t frames = filmstrip->height / frameHeight;
    return static_cast<int32_t>(std::lround(static_cast<float>(frames - 1) * value));
}

void Knob::draw(Surface& surface) {
    // Until the first notification cached is still kUnset, and nothing is drawn.
    if (cached == kUnset || !filmstrip || frameHeight <= 0) return;
    // The frame's top row in the strip is its index times the frame height: frame 30 of 50-pixel
    // frames starts at row 1500.
    drawBitmap(*filmstrip, surface, 0, frameIndex(cached) * frameHeight, bounds.x, bounds.y, frameWidth, frameHeight);
}

void Knob::write(float value) {
    // Drag, wheel and keys all write through here, so the value is passed through clampUnit in one
    // place and nothing is written unless sourceAlive() holds.
    if (sourceAlive()) source->setValue(clampUnit(value));
}

void Knob::leftDown(const MouseEvent& event) {
    if (!bounds.contains(event.x, event.y) || !sourceAlive()) return;
    // Focus goes to outer, not this: HoverHint compares the parent's focus with itself, so a
    // wrapped knob must hand focus to its wrapper.
    if (parent) parent->setFocus(outer);
    lastX = event.x;
    lastY = event.y;
    // The drag starts from the source's current value, not from cached, which may not have caught
    // up yet.
    dragValue = source->getValue();
    dragging = true;
    source->beginEdit();  // the host groups the drag's values as one gesture
}

void Knob::leftUp(const MouseEvent&) {
    // endEdit is paired with the beginEdit of a drag that actually started inside the knob.
    if (dragging && sourceAlive()) source->endEdit();
    dragging = false;
}

void Knob::mouseMove(const MouseEvent& event) {
    if (!dragging) return;
    const float perPixel = event.shift() ? kFineDragPerPixel : kDragPerPixel;
    // Upward motion raises the value: 60 pixels up adds 60 * 1/120 = 0.5, or 0.05 with Shift.
    // dragValue is clamped as it accumulates, so after overshooting an end the reverse motion
    // takes effect at once.
    dragValue = clampUnit(dragValue + static_cast<float>(lastY - event.y) * perPixel);
    write(dragValue);
    lastX = event.x;
    lastY = event.y;
}

void Knob::wheel(WheelEvent& event) {
    if (!sourceAlive()) return;
    float v = source->getValue();
    // wheelNotch turns the event into a number of notches using wheelAccumulator, and each notch
    // adds kWheelStep.
    v += static_cast<float>(wheelNotch(wheelAccumulator, event)) * kWheelStep;
    write(v);  // also without a whole notch: the source sees the same value again
    event.handled = true;
}

void Knob::keyDown(KeyEvent& event) {
    if (!sourceAlive()) return;
    float next;
    // Keys that keyStepTarget rejects leave handled unset, so they pass on to other handlers.
    if (!keyStepTarget(event, source->getValue(), kPageStep, kArrowStep, next)) return;
    write(next);
    event.handled = true;
}
