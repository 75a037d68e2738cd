// gui/Knob.h: a rotary control drawn as one frame of a vertical filmstrip; dragged vertically.
#pragma once

#include <cstdint>

#include "gui/SourceListener.h"
#include "gui/View.h"

class Bitmap;
class ValueSource;

// Mirrors its ValueSource: input writes to the source, and only the source's notification
// changes what is drawn. Nothing is drawn until the source first notifies.
class Knob : public View, public SourceListener {
public:
    // filmstrip: frames of (frameWidth x frameHeight) stacked top to bottom; a counted reference
    // is taken. The knob's bounds are (x, y, frameWidth, frameHeight).
    Knob(ValueSource* source, Bitmap* filmstrip, int32_t x, int32_t y, int32_t frameWidth, int32_t frameHeight);
    ~Knob() override;

    void update() override;
    void draw(Surface& surface) override;
    void leftDown(const MouseEvent& event) override;
    void leftUp(const MouseEvent& event) override;
    void mouseMove(const MouseEvent& event) override;
    void wheel(WheelEvent& event) override;
    void keyDown(KeyEvent& event) override;

    // The filmstrip frame shown for a value: round((frames - 1) * value), halves away from 0.
    int32_t frameIndex(float value) const;
    float cachedValue() const { return cached; }
    bool isDragging() const { return dragging; }

    static constexpr float kUnset = -1.0f;
    static constexpr float kDragPerPixel = 0.0083333338f;       // 120 pixels cover the range
    static constexpr float kFineDragPerPixel = 0.00083333335f;  // 1200 with Shift held
    static constexpr float kWheelStep = 0.02f;                  // per wheel notch
    static constexpr float kPageStep = 0.083333336f;            // Page Up / Down: 1/12
    static constexpr float kArrowStep = 0.0083333338f;          // Up / Down: 1/120

private:
    void write(float value);

    ValueSource* source;
    Bitmap* filmstrip;
    int32_t frameWidth;
    int32_t frameHeight;
    float cached = kUnset;
    bool dragging = false;
    int32_t lastX = 0;
    int32_t lastY = 0;
    float dragValue = 0.0f;
    int32_t wheelAccumulator = 0;
};
