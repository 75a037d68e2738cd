// gui/SliderBase.h: the behaviour of a fader: a handle moving along a straight track.
#pragma once

#include <cstdint>

#include "gui/SourceListener.h"
#include "gui/View.h"

class ValueSource;

// Drag, click-to-jump, wheel and keys write the ValueSource; how the handle looks and when it
// is redrawn belongs to the derived class (update and draw). A track no longer than the handle
// along its axis has no travel: input along it leaves the value unchanged.
class SliderBase : public View, public SourceListener {
public:
    static constexpr int32_t kVertical = 1;
    static constexpr int32_t kHorizontal = 2;

    // The bounds are the track. Value 1 puts the handle at the top (vertical) or right end.
    SliderBase(ValueSource* source, const Rect& track, int32_t handleWidth, int32_t handleHeight, int32_t orientation);

    void leftDown(const MouseEvent& event) override;
    void leftUp(const MouseEvent& event) override;
    void mouseMove(const MouseEvent& event) override;
    void wheel(WheelEvent& event) override;
    void keyDown(KeyEvent& event) override;

    // Where the handle sits for a value.
    Rect handleRect(float value) const;
    float cachedValue() const { return cached; }
    bool isDragging() const { return dragging; }

    static constexpr float kUnset = -1.0f;
    static constexpr float kWheelStep = 0.02f;
    static constexpr float kPageStep = 0.1f;
    static constexpr float kArrowStep = 0.02f;

protected:
    bool vertical() const { return orientation == kVertical; }
    // Pixels the handle can move along the track; 0 or less means no travel.
    int32_t travel() const;
    void write(float value);

    ValueSource* source;
    Rect track;
    int32_t handleWidth;
    int32_t handleHeight;
    int32_t orientation;
    float cached = kUnset;
    bool dragging = false;
    int32_t grabX = 0;
    int32_t grabY = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    float dragValue = 0.0f;
    int32_t wheelAccumulator = 0;
};
