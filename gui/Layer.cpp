// gui/Layer.cpp: view ownership and ordering inside one layer.
#include "gui/Layer.h"

#include <algorithm>

#include "gui/RootFrame.h"
#include "gui/View.h"

Layer::Layer(View* initial) {
    // A null initial view is ignored.
    if (initial) pending.push_back(initial);
}

Layer::~Layer() {
    // tabOrder holds the same views as drawOrder.
    for (View* view : drawOrder) delete view;
    // Pending views were never attached, so they are in neither order list and must be deleted
    // here.
    for (View* view : pending) delete view;
}

void Layer::addView(View* view) {
    if (!view) return;
    // Until attachTo sets frame, the parent, order lists and bounds are left unchanged.
    if (!frame) {
        pending.push_back(view);
        return;
    }
    view->setParent(frame);
    tabOrder.push_back(view);
    drawOrder.push_back(view);
    // Bounds grow from (0, 0, 0, 0), so the origin is always included.
    bounds = bounds.unionWith(view->getBounds());
    if (view->isVisible()) frame->invalidate(view->getBounds());
}

bool Layer::containsView(const View* view) const {
    return std::find(drawOrder.begin(), drawOrder.end(), view) != drawOrder.end();
}

bool Layer::raiseToTop(View* view) {
    auto it = std::find(drawOrder.begin(), drawOrder.end(), view);
    if (it == drawOrder.end()) return false;
    // rotate keeps the others' relative order: raising A in [A, B, C] gives [B, C, A]. tabOrder is
    // untouched.
    std::rotate(it, it + 1, drawOrder.end());
    return true;
}

void Layer::attachTo(RootFrame* root) {
    frame = root;
    std::vector<View*> waiting;
    // Pending is swapped out first so that addView, now seeing a frame, appends to the order lists
    // instead of queueing again.
    waiting.swap(pending);
    for (View* view : waiting) addView(view);
}
