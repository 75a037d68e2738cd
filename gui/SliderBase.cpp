// gui/SliderBase.cpp: handle geometry, drag, click-to-jump, fine drag, wheel and keys.
#include "gui/SliderBase.h"

#include "base/ValueSource.h"
#include "gui/KeySteps.h"
#include "gui/RootFrame.h"
#include "gui/WheelSteps.h"

SliderBase::SliderBase(ValueSource* source_, const Rect& track_, int32_t handleWidth_, int32_t handleHeight_,
                       int32_t orientation_)
    : View(track_, true),
      source(source_),
      track(track_),
      handleWidth(handleWidth_),
      handleHeight(handleHeight_),
      orientation(orientation_) {
    listenTo(source);
}

int32_t SliderBase::travel() const {
    return vertical() ? track.height - handleHeight : track.width - handleWidth;
}

Rect SliderBase::handleRect(float value) const {
    Rect r(track.x, track.y, handleWidth, handleHeight);
    // static_cast truncates towards zero, as the handle's pixel position must.
    if (vertical()) r.y += static_cast<int32_t>(static_cast<float>(track.height - handleHeight) * (1.0f - value));
    else r.x += static_cast<int32_t>(value * static_cast<float>(track.width - handleWidth));
    return r;
}

void SliderBase::write(float value) {
    if (sourceAlive()) source->setValue(clampUnit(value));
}

void SliderBase::leftDown(const MouseEvent& event) {
    if (!track.contains(event.x, event.y) || !sourceAlive()) return;
    if (parent) parent->setFocus(outer);
    lastX = event.x;
    lastY = event.y;
    dragValue = source->getValue();
    // The host groups the drag's values, a jump to the click included, as one gesture.
    source->beginEdit();
    const Rect h = handleRect(cached);
    if (h.contains(event.x, event.y)) {
        grabX = event.x - h.x;
        grabY = event.y - h.y;
    } else if (vertical()) {
        // A click on the track: the handle jumps to centre on the pointer.
        grabX = event.x - h.x;
        grabY = handleHeight / 2;
        if (travel() > 0)
            write(1.0f - static_cast<float>(event.y - track.y - handleHeight / 2) / static_cast<float>(travel()));
    } else {
        grabX = handleWidth / 2;
        grabY = event.y - h.y;
        if (travel() > 0) write(static_cast<float>(event.x - track.x - handleWidth / 2) / static_cast<float>(travel()));
    }
    dragging = true;
}

void SliderBase::leftUp(const MouseEvent&) {
    if (dragging && sourceAlive()) source->endEdit();
    dragging = false;
}

void SliderBase::mouseMove(const MouseEvent& event) {
    if (!dragging) return;
    if (event.shift()) {
        // Fine mode follows vertical motion whatever the orientation: a tenth of the track per
        // track length moved.
        if (track.height > 0) {
            dragValue =
                clampUnit(dragValue + static_cast<float>(lastY - event.y) / (10.0f * static_cast<float>(track.height)));
            write(dragValue);
        }
    } else if (travel() > 0) {
        const float v =
            vertical() ? clampUnit(1.0f - static_cast<float>(event.y - grabY - track.y) / static_cast<float>(travel()))
                       : clampUnit(static_cast<float>(event.x - grabX - track.x) / static_cast<float>(travel()));
        write(v);
        dragValue = v;
    }
    lastX = event.x;
    lastY = event.y;
}

void SliderBase::wheel(WheelEvent& event) {
    if (!sourceAlive()) return;
    const float v = source->getValue() + static_cast<float>(wheelNotch(wheelAccumulator, event)) * kWheelStep;
    write(v);
    event.handled = true;
}

void SliderBase::keyDown(KeyEvent& event) {
    if (!sourceAlive()) return;
    float next;
    if (!keyStepTarget(event, source->getValue(), kPageStep, kArrowStep, next)) return;
    write(next);
    event.handled = true;
}
