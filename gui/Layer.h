// gui/Layer.h: a group of views stacked in drawing order; layers stack inside the frame.
#pragma once

#include <vector>

#include "gui/Rect.h"

class RootFrame;
class View;

// Owns its views. drawOrder is the paint order (first = bottom) and, reversed, the mouse order;
// a view that takes focus moves to its end. tabOrder keeps insertion order for Tab and ticks.
class Layer {
public:
    Layer() = default;
    // The view waits in pending until the layer is attached to a frame.
    explicit Layer(View* initial);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    ~Layer();

    // Takes ownership. Before the layer is attached the view only waits in pending.
    void addView(View* view);

    const std::vector<View*>& getDrawOrder() const { return drawOrder; }
    const std::vector<View*>& getTabOrder() const { return tabOrder; }
    // Union of the views added while attached, grown from (0, 0, 0, 0).
    const Rect& getBounds() const { return bounds; }
    RootFrame* getFrame() const { return frame; }

    bool containsView(const View* view) const;
    // Moves a view of drawOrder to its end (the top of the layer); false when it is not here.
    bool raiseToTop(View* view);

private:
    friend class RootFrame;
    // Called by the frame when the layer is added: moves the pending views in.
    void attachTo(RootFrame* root);

    std::vector<View*> drawOrder;
    std::vector<View*> tabOrder;
    Rect bounds;
    RootFrame* frame = nullptr;
    std::vector<View*> pending;
};
