// gui/RootFrame.cpp: tile painting, top-down dispatch, focus and Tab navigation.
#include "gui/RootFrame.h"

#include <algorithm>

#include "gui/FocusPainter.h"
#include "gui/HostWindow.h"
#include "gui/Layer.h"
#include "gui/TileSurface.h"
#include "gui/View.h"

RootFrame::RootFrame(HostWindow* host_) : host(host_) {
    tile = new TileSurface();
    tile->addRef();
    focusPainter = new FocusPainter();
    focusPainter->setRoot(this);
}

RootFrame::~RootFrame() {
    tile->release();
    // Views may still call back into the frame while they are destroyed (a decorator hiding
    // its hint, say); nothing they reach must point at a deleted layer, nor at the window,
    // which is already half destroyed when it deletes us.
    host = nullptr;
    focusView = nullptr;
    capture = nullptr;
    pressTarget = nullptr;
    std::vector<Layer*> doomed;
    doomed.swap(layers);
    for (Layer* layer : doomed) delete layer;
    delete focusPainter;
}

void RootFrame::addLayer(Layer* layer) {
    if (!layer) return;
    layers.push_back(layer);
    layer->attachTo(this);
    invalidate(layer->getBounds());
}

void RootFrame::removeLayer(Layer* layer) {
    if (!layer) return;
    layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
    forgetViewsOf(*layer);
    delete layer;
}

void RootFrame::forgetViewsOf(const Layer& layer) {
    if (focusView && layer.containsView(focusView)) {
        focusPainter->setFocusView(nullptr);
        focusView = nullptr;
    }
    if (capture && layer.containsView(capture)) capture = nullptr;
    if (pressTarget && layer.containsView(pressTarget)) pressTarget = nullptr;
}

void RootFrame::invalidate(const Rect& area) {
    if (host) host->invalidate(area);
}

void* RootFrame::nativeWindow() {
    return host ? host->nativeWindow() : nullptr;
}

void RootFrame::setFocusPainter(FocusPainter* painter) {
    if (!painter || painter == focusPainter) return;
    delete focusPainter;
    focusPainter = painter;
    focusPainter->setRoot(this);
}

// ---- painting ----

std::vector<Rect> RootFrame::tilesFor(const Rect& area) {
    std::vector<Rect> tiles;
    if (area.width <= 0 || area.height <= 0) return tiles;
    const int nx = area.width / kTileSize, ny = area.height / kTileSize;
    const int rw = area.width - kTileSize * nx, rh = area.height - kTileSize * ny;
    for (int row = 0; row < ny; ++row) {
        const int y = area.y + kTileSize * row;
        for (int col = 0; col < nx; ++col) tiles.emplace_back(area.x + kTileSize * col, y, kTileSize, kTileSize);
        tiles.emplace_back(area.x + kTileSize * nx, y, rw, kTileSize);
    }
    const int bottomY = area.y + kTileSize * ny;
    for (int col = 0; col < nx; ++col) tiles.emplace_back(area.x + kTileSize * col, bottomY, kTileSize, rh);
    tiles.emplace_back(area.x + kTileSize * nx, bottomY, rw, rh);
    return tiles;
}

void RootFrame::paint(void* nativeContext, const Rect& area) {
    // Without a back buffer there is nothing to draw into.
    if (!tile->getPixels()) return;
    for (const Rect& t : tilesFor(area)) paintTile(nativeContext, t);
}

void RootFrame::paintTile(void* nativeContext, const Rect& tileRect) {
    if (tileRect.isEmpty()) return;
    tile->setRect(tileRect);
    for (Layer* layer : layers)
        for (View* view : layer->getDrawOrder())
            if (view->isVisible()) view->draw(*tile);
    focusPainter->draw(*tile);
    if (host) host->blit(nativeContext, *tile);
}

// ---- mouse ----

void RootFrame::dispatchDown(const MouseEvent& event, MouseHandler handler) {
    handled = false;
    if (capture) {
        (capture->*handler)(event);
        return;
    }
    walkDown(event, handler);
    if (!handled && focusView) clearFocus();
    // A control that starts a drag takes the focus; it is owed the release.
    pressTarget = handled ? focusView : nullptr;
}

void RootFrame::walkDown(const MouseEvent& event, MouseHandler handler) {
    // Indices rather than iterators: a handler may add views, raise one (setFocus, which also
    // ends the walk) or remove layers. After each call the walk finds its layer again, so it
    // goes on below that layer wherever it now stands, and ends when the layer is gone.
    for (size_t l = layers.size(); l-- > 0 && !handled;) {
        Layer* const layer = layers[l];
        for (size_t i = layer->getDrawOrder().size(); i-- > 0;) {
            const std::vector<View*>& order = layer->getDrawOrder();
            if (i >= order.size()) continue;
            View* view = order[i];
            if (!view->isEnabled() || !view->isVisible()) continue;
            (view->*handler)(event);
            if (handled) break;
            if (l >= layers.size() || layers[l] != layer) {
                const auto at = std::find(layers.begin(), layers.end(), layer);
                if (at == layers.end()) return;
                l = static_cast<size_t>(at - layers.begin());
            }
        }
    }
}

void RootFrame::dispatchUp(const MouseEvent& event, MouseHandler handler) {
    // Releases go to the focused view. Focus can leave during a press (the host takes the
    // keyboard, Tab moves it): the view that took the press hears its release all the same.
    View* const presser = pressTarget;
    pressTarget = nullptr;
    if (focusView) (focusView->*handler)(event);
    if (!presser || presser == focusView) return;
    // The first handler may have removed layers: only a view still in the tree is called.
    for (Layer* layer : layers) {
        if (layer->containsView(presser)) {
            (presser->*handler)(event);
            return;
        }
    }
}

void RootFrame::leftDown(const MouseEvent& event) {
    dispatchDown(event, &View::leftDown);
}
void RootFrame::middleDown(const MouseEvent& event) {
    dispatchDown(event, &View::middleDown);
}
void RootFrame::rightDown(const MouseEvent& event) {
    dispatchDown(event, &View::rightDown);
}
void RootFrame::leftUp(const MouseEvent& event) {
    dispatchUp(event, &View::leftUp);
}
void RootFrame::middleUp(const MouseEvent& event) {
    dispatchUp(event, &View::middleUp);
}
void RootFrame::rightUp(const MouseEvent& event) {
    dispatchUp(event, &View::rightUp);
}

void RootFrame::mouseMove(const MouseEvent& event) {
    handled = false;
    if (capture) {
        capture->mouseMove(event);
        return;
    }
    walkDown(event, &View::mouseMove);
}

// ---- keys, wheel, timer ----

void RootFrame::wheel(WheelEvent& event) {
    if (capture) capture->wheel(event);
    else if (focusView) focusView->wheel(event);
}

void RootFrame::keyDown(KeyEvent& event) {
    if (capture) {
        capture->keyDown(event);
        return;
    }
    if (event.keyCode != KeyEvent::kTab) {
        if (focusView) focusView->keyDown(event);
        return;
    }
    moveFocus(event.shift());
    event.handled = true;
}

void RootFrame::keyUp(KeyEvent& event) {
    if (capture) capture->keyUp(event);
    else if (focusView) focusView->keyUp(event);
}

void RootFrame::tick() {
    for (size_t l = 0; l < layers.size(); ++l) {
        for (size_t i = 0; i < layers[l]->getTabOrder().size(); ++i) {
            View* view = layers[l]->getTabOrder()[i];
            if (view->isVisible()) view->tick();
        }
    }
    focusPainter->tick();
}

void RootFrame::focusLost() {
    if (focusView) clearFocus();
}

// ---- focus ----

void RootFrame::setFocus(View* view) {
    if (!view) {
        handled = true;
        if (focusView) clearFocus();
        return;
    }
    focusPainter->setFocusView(view);
    handled = true;
    if (view == focusView) return;
    Rect dirty = view->getBounds();
    if (focusView) {
        dirty = dirty.unionWith(focusView->getBounds());
        focusView->clearFocused();
    }
    focusView = view;
    view->setFocused();
    for (Layer* layer : layers) {
        if (!layer->containsView(view)) continue;
        dirty = dirty.unionWith(layer->getDrawOrder().back()->getBounds());
        layer->raiseToTop(view);
        break;
    }
    invalidate(dirty);
}

void RootFrame::clearFocus() {
    focusPainter->setFocusView(nullptr);
    View* old = focusView;
    focusView = nullptr;
    old->clearFocused();
    invalidate(old->getBounds());
}

void RootFrame::moveFocus(bool backwards) {
    std::vector<View*> order;
    for (Layer* layer : layers) order.insert(order.end(), layer->getTabOrder().begin(), layer->getTabOrder().end());
    const int n = static_cast<int>(order.size());
    if (n == 0) return;
    const int at = static_cast<int>(std::find(order.begin(), order.end(), focusView) - order.begin());
    View* chosen = nullptr;
    if (!focusView || at == n) {
        // No focus (or focus on a view outside the layers): start from the matching end.
        for (int k = 0; k < n && !chosen; ++k) {
            View* v = order[backwards ? n - 1 - k : k];
            if (v->canFocus()) chosen = v;
        }
    } else {
        // Each view visited once; the focused one comes last and is then kept.
        for (int k = 1; k <= n && !chosen; ++k) {
            View* v = order[((backwards ? at - k : at + k) % n + n) % n];
            if (v->canFocus()) chosen = v;
        }
    }
    if (chosen) setFocus(chosen);
}
