// gui/CycleArea.cpp: index stepping on click.
#include "gui/CycleArea.h"

#include "base/IndexSource.h"

CycleArea::CycleArea(IndexSource* source_, const Rect& area, int32_t states_)
    : View(area, true),
      source(source_),
      states(states_) {}

void CycleArea::leftDown(const MouseEvent& event) {
    // Clicks without a source or outside the area are ignored.
    if (!source || !bounds.contains(event.x, event.y)) return;
    const int32_t i = source->getIndex();
    // Wraps past the last state: with 3 states, index 2 goes to 0.
    source->setIndex(i + 1 < states ? i + 1 : 0);
}
