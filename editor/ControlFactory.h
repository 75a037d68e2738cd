// editor/ControlFactory.h: turns the panel's per-parameter descriptors into toolkit views bound
// to the parameters' ports: knobs, faders, switches and list selectors with their menus, and
// hover readouts of the display text for knobs and faders.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/CountedRef.h"
#include "editor/ControlDescriptor.h"
#include "gui/BitmapFont.h"

class Bitmap;
class Layer;
class MenuButton;
class ParameterBinding;
class PopupMenu;
class View;

// Bitmaps and fonts come from the open resource archive through SharedArtwork: every panel in the
// process shows the same decoded pictures. With no archive, or without a control's bitmap, that
// control is simply not built. UI thread (or the thread building the plug-in) only.
class ControlFactory {
public:
    ControlFactory() = default;
    ControlFactory(const ControlFactory&) = delete;
    ControlFactory& operator=(const ControlFactory&) = delete;
    // Releases the descriptors' images and the fonts; the views belong to their layers.
    virtual ~ControlFactory();

    // The zoom level (Zoom::kLevels) pictures and the hint font are taken at, and readout
    // offsets scaled to; descriptor positions are given already scaled. Set before registering.
    void setZoom(int32_t level) { zoom = level; }
    int32_t getZoom() const { return zoom; }
    // Forgets every descriptor (and the images they hold), for a rebuild at another level.
    void clearDescriptors() { descriptors.clear(); }

    // Registration, filled by the panel's layout.
    void registerFilmstrip(const std::string& bitmapName, int32_t frames);
    void registerTemplate(ControlKind controlType, const std::string& bitmapName);
    // Takes the shared font once (later calls reuse it) and makes it the hint font.
    void setHintFont(const std::string& fontName);
    // An empty bitmapName takes the type's template. Replaces an earlier descriptor of the index.
    ControlDescriptor& addDescriptor(int32_t parameterIndex, int32_t x, int32_t y, ControlKind controlType,
                                     ParameterBinding* binding, const std::string& bitmapName = std::string());
    // Null when no descriptor has this index.
    ControlDescriptor* descriptor(int32_t parameterIndex);
    const std::map<int32_t, ControlDescriptor>& getDescriptors() const { return descriptors; }
    // The shared decoded bitmap of that name at the factory's zoom, or empty.
    CountedRef<Bitmap> getBitmap(const std::string& name, int32_t frames = 1) const;

    BitmapFont* getHintFont() const { return hintFont; }
    void setHintsEnabled(bool enabled) { hintsEnabled = enabled; }

    // Builds every descriptor's views into the two layers, in ascending parameter index.
    void buildControls(Layer& controlLayer, Layer& overlayLayer);

    // Cuts at every ";"; an empty text gives no entries.
    virtual std::vector<std::string> splitMenuText(const std::string& text);
    // One radio group of items with ids 1 ... n in entry order.
    virtual PopupMenu* buildMenu(const std::vector<std::string>& entries);
    // Takes ownership of menu. Only for a descriptor that createControl built a view for.
    virtual MenuButton* createMenuButton(const ControlDescriptor& d, PopupMenu* menu);
    // The control's main view, or null for an unknown type or a missing bitmap.
    virtual View* createControl(const ControlDescriptor& d);
    // Wraps control in a HoverHint (added to controlLayer) whose readout goes to overlayLayer.
    virtual void createHint(const ControlDescriptor& d, View* control, Layer& controlLayer, Layer& overlayLayer);

    // Position of the readout relative to the anchor, and its look.
    static constexpr int32_t kHintOffset = 15;
    static constexpr int32_t kFaderHintDrop = 10;

private:
    std::map<int32_t, ControlDescriptor> descriptors;
    std::map<ControlKind, std::string> templates;
    std::map<std::string, int32_t> filmstrips;
    std::map<std::string, CountedRef<BitmapFont>> fonts;
    BitmapFont* hintFont = nullptr;  // one of fonts, or null
    bool hintsEnabled = true;
    int32_t zoom = 100;
};
