// gui/SwitchButton.h: a filmstrip switch that steps through its states on each click.
#pragma once

#include <cstdint>

#include "gui/View.h"

class Bitmap;
class CycleArea;
class IndexSource;
class StateView;

// Composed of a CycleArea (input) and a StateView (drawing and listening) over the same area.
class SwitchButton : public View {
public:
    // filmstrip frames are the area's size.
    SwitchButton(IndexSource* source, Bitmap* filmstrip, const Rect& area, int32_t states);
    ~SwitchButton() override;

    void setParent(RootFrame* frame) override;
    void draw(Surface& surface) override;
    void leftDown(const MouseEvent& event) override;

    StateView& stateView() { return *state; }

private:
    CycleArea* cycle;
    StateView* state;
};
