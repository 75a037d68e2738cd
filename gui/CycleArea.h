// gui/CycleArea.h: an invisible click area that steps an index source round its states.
#pragma once

#include <cstdint>

#include "gui/View.h"

class IndexSource;

// Neither takes focus nor ends the click's dispatch, so views below still see the press.
class CycleArea : public View {
public:
    CycleArea(IndexSource* source, const Rect& area, int32_t states);

    // Inside the bounds: the next index, back to 0 after the last state.
    void leftDown(const MouseEvent& event) override;

private:
    IndexSource* source;
    int32_t states;
};
