// gui/RootFrame.h: runs one editor window's view tree: tile painting, input dispatch and focus.
#pragma once

#include <vector>

#include "gui/RootBase.h"

class HostWindow;
class TileSurface;

// UI thread only. Owns its layers (and through them every view), the back buffer and the focus
// painter. Dispatch is top-down: layers top to bottom, each layer's drawOrder last to first.
class RootFrame : public RootBase {
public:
    // host may be null (nothing is then invalidated and there is no native window).
    explicit RootFrame(HostWindow* host);
    RootFrame(const RootFrame&) = delete;
    RootFrame& operator=(const RootFrame&) = delete;
    ~RootFrame() override;

    void addLayer(Layer* layer) override;
    void removeLayer(Layer* layer) override;
    void invalidate(const Rect& area) override;
    void* nativeWindow() override;
    // Also stops the dispatch in progress. Null clears the focus.
    void setFocus(View* view) override;
    View* focus() override { return focusView; }
    void setFocusPainter(FocusPainter* painter) override;
    void setCapture(View* view) override { capture = view; }
    void markHandled() override { handled = true; }

    // Renders area tile by tile into the back buffer and copies each tile to nativeContext.
    void paint(void* nativeContext, const Rect& area) override;
    void leftDown(const MouseEvent& event) override;
    void middleDown(const MouseEvent& event) override;
    void rightDown(const MouseEvent& event) override;
    void leftUp(const MouseEvent& event) override;
    void middleUp(const MouseEvent& event) override;
    void rightUp(const MouseEvent& event) override;
    void mouseMove(const MouseEvent& event) override;
    void wheel(WheelEvent& event) override;
    void keyDown(KeyEvent& event) override;
    void keyUp(KeyEvent& event) override;
    void tick() override;
    void focusGained() override {}
    void focusLost() override;

    const std::vector<Layer*>& getLayers() const { return layers; }
    View* getCapture() const { return capture; }
    // The view that took the focus on the button-down in progress, until its release.
    View* getPressTarget() const { return pressTarget; }
    TileSurface& getTile() { return *tile; }
    // The tiles paint visits for area, in order (zero-sized ones included).
    static std::vector<Rect> tilesFor(const Rect& area);

    static constexpr int kTileSize = 128;

private:
    using MouseHandler = void (View::*)(const MouseEvent&);
    void dispatchDown(const MouseEvent& event, MouseHandler handler);
    // Offers the event to every enabled, visible view from the top down until one handles it.
    void walkDown(const MouseEvent& event, MouseHandler handler);
    void dispatchUp(const MouseEvent& event, MouseHandler handler);
    void paintTile(void* nativeContext, const Rect& tileRect);
    void clearFocus();
    void moveFocus(bool backwards);
    // Forgets focus, capture and the press target if they point into a layer about to be deleted.
    void forgetViewsOf(const Layer& layer);

    std::vector<Layer*> layers;  // bottom to top
    View* focusView = nullptr;
    View* capture = nullptr;
    // Took the focus on the last button-down: its release reaches it even when the focus has
    // gone elsewhere in between (the window lost the keyboard, Tab), or its drag would never end.
    View* pressTarget = nullptr;
    HostWindow* host = nullptr;
    TileSurface* tile = nullptr;
    bool handled = false;
    FocusPainter* focusPainter = nullptr;
};
