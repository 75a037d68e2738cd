// gui/SwitchButton.cpp: forwards clicks to the cycle area and drawing to the state view.
#include "gui/SwitchButton.h"

#include "gui/CycleArea.h"
#include "gui/StateView.h"

// Both inner views share the source and the area, so the index the cycle area changes is the one
// the state view draws; they are owned here and deleted in the destructor.
SwitchButton::SwitchButton(IndexSource* source, Bitmap* filmstrip, const Rect& area, int32_t states)
    : View(area, true),
      cycle(new CycleArea(source, area, states)),
      state(new StateView(source, filmstrip, area.x, area.y, area.width, area.height)) {}

SwitchButton::~SwitchButton() {
    delete cycle;
    delete state;
}

// The inner views are not attached on their own, so the frame is passed on; without a parent their
// repaint requests would go nowhere.
void SwitchButton::setParent(RootFrame* frame) {
    View::setParent(frame);
    cycle->setParent(frame);
    state->setParent(frame);
}

void SwitchButton::draw(Surface& surface) {
    state->draw(surface);
}

void SwitchButton::leftDown(const MouseEvent& event) {
    cycle->leftDown(event);
}
