// editor/ControlFactory.cpp: registries, and building each kind of control with its bindings.
#include "editor/ControlFactory.h"

#include <utility>

#include "frame/ParameterBinding.h"
#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"
#include "gui/HoverHint.h"
#include "gui/Knob.h"
#include "gui/Layer.h"
#include "gui/MenuButton.h"
#include "gui/MenuItem.h"
#include "gui/PopupMenu.h"
#include "gui/SharedArtwork.h"
#include "gui/Slider.h"
#include "gui/SliderBase.h"
#include "gui/StateView.h"
#include "gui/SwitchButton.h"
#include "gui/ValueReadout.h"
#include "gui/Zoom.h"

namespace {
// A switch's filmstrip holds two stacked states, so createControl gives the button half the image
// height: a 40-pixel-tall image gives a 20-pixel-tall button.
constexpr int32_t kSwitchStates = 2;
const Colour kHintBackground{80, 80, 80};
constexpr float kHintTransparency = 0.1f;
const char* const kHintSample = "99.9";  // the readout is placed for a text of about this width

// Frame height of a filmstrip; a strip registered without a count is shown whole, so a
// missing registration can never divide by zero.
int32_t frameHeight(const Bitmap& image, int32_t frames) {
    // Integer division: a 129-frame knob strip 5160 pixels tall gives frames 40 pixels high.
    return frames > 0 ? image.height / frames : image.height;
}

// Knobs and faders read the value port; switches, list selectors and menu buttons read the step
// port. With no binding, the view gets a null port.
ValueSource* valuePort(const ControlDescriptor& d) {
    return d.binding ? &d.binding->valuePort() : nullptr;
}
IndexSource* stepPort(const ControlDescriptor& d) {
    return d.binding ? &d.binding->stepPort() : nullptr;
}
}  // namespace

// Descriptors go first, each dropping its image reference. hintFont points into fonts, so it is
// nulled before they are released.
ControlFactory::~ControlFactory() {
    descriptors.clear();
    hintFont = nullptr;
    fonts.clear();
}

// Only addDescriptor reads this, so a descriptor added earlier keeps the count it found then. A
// second registration of a name overwrites the first.
void ControlFactory::registerFilmstrip(const std::string& bitmapName, int32_t frames) {
    filmstrips[bitmapName] = frames;
}

void ControlFactory::registerTemplate(ControlKind controlType, const std::string& bitmapName) {
    templates[controlType] = bitmapName;
}

// Fonts are cached per name and zoom level, so after a zoom change the font is loaded again. A
// failed load is not cached and leaves no hint font, which turns hints off in buildControls.
void ControlFactory::setHintFont(const std::string& fontName) {
    const std::string key = SharedArtwork::levelName(fontName, zoom);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        CountedRef<BitmapFont> font = SharedArtwork::font(fontName, zoom);
        if (!font) {
            hintFont = nullptr;
            return;
        }
        it = fonts.emplace(key, std::move(font)).first;
    }
    hintFont = it->second.get();
}

ControlDescriptor& ControlFactory::addDescriptor(int32_t parameterIndex, int32_t x, int32_t y, ControlKind controlType,
                                                 ParameterBinding* binding, const std::string& bitmapName) {
    // ControlDescriptor cannot be assigned, so the old one is destroyed, releasing its image, and
    // a fresh default is built. Width, height and menuText start at zero or empty again.
    descriptors.erase(parameterIndex);
    ControlDescriptor& d = descriptors[parameterIndex];
    d.parameterIndex = parameterIndex;
    d.controlType = controlType;
    d.x = x;
    d.y = y;
    d.binding = binding;
    // An explicit name wins, then the kind's template; with neither, the name stays empty.
    if (!bitmapName.empty()) {
        d.bitmapName = bitmapName;
    } else {
        auto t = templates.find(controlType);
        if (t != templates.end()) d.bitmapName = t->second;
    }
    // Frame counts belong to bitmap names, so every control using one strip shares its count; the
    // count is 0 when unregistered.
    auto f = filmstrips.find(d.bitmapName);
    d.frameCount = f != filmstrips.end() ? f->second : 0;
    // setImage takes its own reference before the returned one goes away. A missing bitmap leaves
    // image null, and createControl then builds nothing for it.
    d.setImage(getBitmap(d.bitmapName, d.frameCount > 0 ? d.frameCount : 1).get());
    return d;
}

ControlDescriptor* ControlFactory::descriptor(int32_t parameterIndex) {
    auto it = descriptors.find(parameterIndex);
    return it == descriptors.end() ? nullptr : &it->second;
}

CountedRef<Bitmap> ControlFactory::getBitmap(const std::string& name, int32_t frames) const {
    return SharedArtwork::bitmap(name, zoom, frames);
}

void ControlFactory::buildControls(Layer& controlLayer, Layer& overlayLayer) {
    for (auto& entry : descriptors) {
        const ControlDescriptor& d = entry.second;
        View* control = createControl(d);
        // Without a main view there is no hint and no menu button either, which is what
        // createMenuButton relies on.
        if (!control) continue;
        const bool stepped = d.controlType == ControlKind::Switch || d.controlType == ControlKind::List;
        // Switches and list selectors get no readout. A hinted control enters controlLayer inside
        // its HoverHint rather than by itself.
        if (hintsEnabled && d.binding && !stepped && hintFont) {
            createHint(d, control, controlLayer, overlayLayer);
        } else {
            controlLayer.addView(control);
        }
        if (d.controlType == ControlKind::List) {
            // Above the filmstrip, so the click reaches the menu first.
            controlLayer.addView(createMenuButton(d, buildMenu(splitMenuText(d.menuText))));
        }
    }
}

// Empty pieces are kept: "Saw;Square;" gives "Saw", "Square" and "".
std::vector<std::string> ControlFactory::splitMenuText(const std::string& text) {
    std::vector<std::string> entries;
    if (text.empty()) return entries;
    size_t start = 0;
    for (;;) {
        const size_t cut = text.find(';', start);
        if (cut == std::string::npos) {
            entries.push_back(text.substr(start));
            return entries;
        }
        entries.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
}

PopupMenu* ControlFactory::buildMenu(const std::vector<std::string>& entries) {
    auto* menu = new PopupMenu(std::string());
    std::vector<MenuItem*> items;
    items.reserve(entries.size());
    int32_t id = 1;
    for (const std::string& text : entries) {
        auto* item = new MenuItem(text, id++, MenuItem::kRadio);
        menu->addEntry(item);
        items.push_back(item);
    }
    PopupMenu::linkRadioGroup(items);
    return menu;
}

MenuButton* ControlFactory::createMenuButton(const ControlDescriptor& d, PopupMenu* menu) {
    // The button covers one frame with its top-left corner at the anchor. A list selector's 1 x 1
    // size halves to 0 in createControl, so the StateView starts at the same corner.
    const int32_t w = d.image ? d.image->width : 0;
    const int32_t h = d.image ? frameHeight(*d.image, d.frameCount) : 0;
    return new MenuButton(stepPort(d), menu, Rect(d.x, d.y, w, h), d.x, d.y, MenuButton::kLeftButton);
}

View* ControlFactory::createControl(const ControlDescriptor& d) {
    if (!d.image) return nullptr;
    const int32_t w = d.image->width;
    const int32_t h = d.image->height;
    switch (d.controlType) {
        case ControlKind::Knob: {
            // Knobs centre one frame on the anchor: a 40 x 40 frame at (42, 181) spans (22, 161)
            // to (62, 201).
            const int32_t fh = frameHeight(*d.image, d.frameCount);
            return new Knob(valuePort(d), d.image, d.x - w / 2, d.y - fh / 2, w, fh);
        }
        case ControlKind::Fader:
            // Faders centre the whole image on the anchor, then stretch the rectangle down by
            // d.height: a 10 x 20 image at (574, 129) with height 105 gives (569, 119, 10, 125).
            return new Slider(valuePort(d), d.image, Rect(d.x - w / 2, d.y - h / 2, w, h + d.height), w, h,
                              SliderBase::kVertical);
        case ControlKind::Switch:
            return new SwitchButton(stepPort(d), d.image, Rect(d.x, d.y, w, h / kSwitchStates), kSwitchStates);
        case ControlKind::List:
            return new StateView(stepPort(d), d.image, d.x - d.width / 2, d.y - d.height / 2, w,
                                 frameHeight(*d.image, d.frameCount));
        default: return nullptr;
    }
}

void ControlFactory::createHint(const ControlDescriptor& d, View* control, Layer& controlLayer, Layer& overlayLayer) {
    // The readout is centred on the anchor by the sample text's width m, then moved right by
    // offset and up by a line plus offset. With m = 24, l = 10 and offset 15, an anchor at (42,
    // 181) puts it at (45, 156); faders sit drop lower.
    const int32_t m = hintFont ? hintFont->textWidth(kHintSample) : 0;
    const int32_t l = hintFont ? hintFont->lineHeight() : 0;
    const int32_t drop = d.controlType == ControlKind::Fader ? Zoom::scale(kFaderHintDrop, zoom) : 0;
    const int32_t offset = Zoom::scale(kHintOffset, zoom);
    TextSource* text = d.binding ? &d.binding->textPort() : nullptr;
    auto* readout = new ValueReadout(text, hintFont, d.x - m / 2 + offset, d.y + drop - l - offset, true);
    readout->setPadding(Zoom::scale(ValueReadout::kPadding, zoom));
    readout->setBackgroundColour(kHintBackground);
    readout->setTransparency(kHintTransparency);
    controlLayer.addView(new HoverHint(control, readout));
    overlayLayer.addView(readout);
}
