// gui/HoverHint.h: wraps a control and pops up a hint view (a value readout) while the pointer
// rests on it or drags it.
#pragma once

#include <cstdint>

#include "gui/Decorator.h"

// The hint is not owned: it lives hidden in a layer above the controls. It shows at once on a
// press inside the control and stays up while the button is held; without a press it shows once
// the pointer has been inside, armed, for `delay` ticks, and it hides when the pointer leaves
// (a release outside the control counts as leaving).
class HoverHint : public Decorator {
public:
    HoverHint(View* wrapped, View* hint);

    bool isPressed() const { return pressed; }
    bool isArmed() const { return armed; }

    static constexpr int32_t kDelayTicks = 20;  // one second of 50 ms ticks

protected:
    void onLeftDown(const MouseEvent& event) override;
    void onLeftUp(const MouseEvent& event) override;
    void onMouseMove(const MouseEvent& event) override;
    void onTick() override;

private:
    bool insideWrapped(const MouseEvent& event) const;

    View* hint;
    bool pressed = false;
    bool armed = false;
    int32_t tickCounter = 0;
    int32_t delay = kDelayTicks;
};
