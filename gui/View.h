// gui/View.h: the base of every view and control in the editor's view tree.
#pragma once

#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Rect.h"
#include "gui/WheelEvent.h"

class RootFrame;
class Surface;

// Views have no children: every view's parent is the frame, and a composite control owns and
// forwards to its inner views itself. All operations run on the UI thread.
class View {
public:
    View(const Rect& bounds, bool focusable);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View() = default;

    // Set by the layer when it is attached to a frame.
    virtual void setParent(RootFrame* frame);

    virtual void enable();
    virtual void disable();
    virtual bool isEnabled() const;

    // Only an actual change with a parent and redraw set asks the parent to repaint the bounds.
    virtual void show(bool redraw = true);
    virtual void hide(bool redraw = true);
    virtual bool isVisible() const;

    // Focusable, visible and enabled.
    virtual bool canFocus() const;
    virtual void setFocused();
    virtual void clearFocused();
    virtual bool isFocused() const;

    // Paints into the frame's back buffer; the surface covers one tile of the window.
    virtual void draw(Surface& surface);

    // Mouse coordinates are window coordinates, the same space as bounds.
    virtual void leftDown(const MouseEvent& event);
    virtual void middleDown(const MouseEvent& event);
    virtual void rightDown(const MouseEvent& event);
    virtual void leftUp(const MouseEvent& event);
    virtual void middleUp(const MouseEvent& event);
    virtual void rightUp(const MouseEvent& event);
    virtual void mouseMove(const MouseEvent& event);
    virtual void wheel(WheelEvent& event);
    virtual void keyDown(KeyEvent& event);
    virtual void keyUp(KeyEvent& event);
    // Every 50 ms while visible.
    virtual void tick();

    const Rect& getBounds() const { return bounds; }
    RootFrame* getParent() const { return parent; }
    // The view that stands for this one in the tree (a decorator wrapping it, or itself).
    View* getOuter() const { return outer; }
    void setOuter(View* view) { outer = view; }

protected:
    // Asks the frame to repaint r; does nothing before the view is attached.
    void invalidate(const Rect& r);

    Rect bounds;
    bool enabled = true;
    bool visible = true;
    bool focusable = false;
    bool focused = false;
    RootFrame* parent = nullptr;
    View* outer = this;
};
