// editor/ProgramStrip.cpp: the program strip's text, parts, menus and program changes.
#include "editor/ProgramStrip.h"

#include <cstdio>

#include "frame/InstrumentHost.h"
#include "frame/PluginBase.h"
#include "gui/BitmapFont.h"
#include "gui/Colour.h"
#include "gui/MenuCallback.h"
#include "gui/MenuItem.h"
#include "gui/PopupMenu.h"
#include "gui/RootFrame.h"
#include "gui/Zoom.h"

namespace {
// The program number is drawn in kNumberInk and the name lines in kInk.
const Colour kInk{255, 187, 84};  // the display's lit ink
const Colour kNumberInk{249, 168, 58};
constexpr int32_t kTextInset = 4;  // pixels at 100 % between the window's edge and the text

// Turns a menu result into a call of a plain function on the strip; the capture-free lambdas in
// leftDown convert to Action. It holds a reference, so the strip must outlive it.
class ChoiceCallback : public MenuCallback {
public:
    using Action = void (*)(ProgramStrip& strip, int32_t id);
    ChoiceCallback(ProgramStrip& s, Action a) : strip(s), action(a) {}
    void onMenuResult(int32_t id) override { action(strip, id); }

private:
    ProgramStrip& strip;
    Action action;
};
}  // namespace

// Built once. The ranges are inclusive and run without gaps from 0 to 127, so each of those
// programs sits in exactly one submenu.
const std::vector<ProgramStrip::Category>& ProgramStrip::categories() {
    static const std::vector<Category> table = {
        {"Basics", 0, 7},
        {"Basses", 8, 27},
        {"Leads", 28, 45},
        {"Pads", 46, 63},
        {"Strings and brass", 64, 75},
        {"Keys, plucks and bells", 76, 93},
        {"Chords and unison", 94, 103},
        {"Sync, ring and noise", 104, 113},
        {"Percussion", 114, 121},
        {"External input", 122, 127},
    };
    return table;
}

// Bounds are the plate rectangle scaled to the zoom. refresh reads the current program so the
// first draw has something to show.
ProgramStrip::ProgramStrip(PluginBase* programs_, BitmapFont* font_, int32_t zoom_, ZoomChoice zoomChoice_,
                           void* context_)
    : View(Rect(Zoom::scale(kPlateX, zoom_), Zoom::scale(kPlateY, zoom_), Zoom::scale(kPlateWidth, zoom_),
                Zoom::scale(kPlateHeight, zoom_)),
           false),
      programs(programs_),
      font(font_),
      zoom(zoom_),
      zoomChoice(zoomChoice_),
      context(context_) {
    // This reference is released in the destructor.
    if (font) font->addRef();
    refresh();
}

ProgramStrip::~ProgramStrip() {
    if (font) font->release();
}

// Both edges are scaled and then subtracted, so two parts whose plate edges meet still meet after
// scaling, however the scale rounds.
Rect ProgramStrip::part(int32_t x, int32_t y, int32_t w, int32_t h) const {
    const int32_t left = Zoom::scale(kPlateX + x, zoom), top = Zoom::scale(kPlateY + y, zoom);
    return Rect(left, top, Zoom::scale(kPlateX + x + w, zoom) - left, Zoom::scale(kPlateY + y + h, zoom) - top);
}

void ProgramStrip::refresh() {
    if (!programs) return;
    const int32_t now = programs->getProgram();
    // Zeroed, so a negative program leaves the name empty.
    char text[64] = {};
    if (now >= 0) programs->getProgramNameIndexed(now, text, static_cast<std::int32_t>(sizeof text));
    // Invalidating only on a change keeps tick's repeated calls from redrawing each time.
    if (now == program && name == text) return;
    program = now;
    name = text;
    invalidate(nameArea());
}

void ProgramStrip::tick() {
    refresh();
}

std::vector<std::string> ProgramStrip::nameLines() const {
    std::vector<std::string> lines;
    if (!font) return lines;
    // Room is the window's width less one inset on each side.
    const int32_t room = nameArea().width - 2 * Zoom::scale(kTextInset, zoom);
    std::string line;
    size_t at = 0;
    // Words go on a line while they fit; a word wider than the window is cut where it must be.
    while (at < name.size()) {
        // A run of spaces yields empty words, which join as extra spaces. at may end one past the
        // text, which ends the loop.
        size_t end = name.find(' ', at);
        if (end == std::string::npos) end = name.size();
        std::string word = name.substr(at, end - at);
        at = end + 1;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (font->lineWidth(joined) <= room) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // Splits an over-wide word into the longest prefixes that fit, each at least one
        // character, so the word shrinks on every pass; the remainder starts the next line. With
        // room for five letters, "ABCDEFGHIJKL" gives "ABCDE" and "FGHIJ", leaving "KL" as the
        // line.
        while (font->lineWidth(word) > room && word.size() > 1) {
            size_t cut = word.size() - 1;
            while (cut > 1 && font->lineWidth(word.substr(0, cut)) > room) --cut;
            lines.push_back(word.substr(0, cut));
            word = word.substr(cut);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void ProgramStrip::draw(Surface& surface) {
    if (!font || program < 0) return;
    const Rect window = nameArea();
    const int32_t inset = Zoom::scale(kTextInset, zoom);
    char number[16];
    // Three digits: program 7 shows as "007".
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(program));
    const int32_t line = font->lineHeight();
    int32_t y = window.y + inset;
    font->drawText(surface, number, window.x + (window.width - font->lineWidth(number)) / 2, y, kNumberInk, window);
    // Name lines start half an inset below the number.
    y += line + inset / 2;
    for (const std::string& text : nameLines()) {
        // The first line that would not fit whole, and every line after it, is left out.
        if (y + line > window.bottom()) break;
        font->drawText(surface, text, window.x + (window.width - font->lineWidth(text)) / 2, y, kInk, window);
        y += line;
    }
}

void ProgramStrip::step(int32_t direction) {
    if (!programs) return;
    const int32_t count = programs->programCount();
    if (count <= 0) return;
    const int32_t current = programs->getProgram();
    // C++ % keeps the dividend's sign, hence the second modulo. With 128 programs, stepping back
    // from 0 gives (-1 % 128 + 128) % 128 = 127.
    choose(((current + direction) % count + count) % count);
}

void ProgramStrip::choose(int32_t chosen) {
    // Indices outside 0 to programCount - 1 are ignored.
    if (!programs || chosen < 0 || chosen >= programs->programCount()) return;
    programs->setProgram(chosen);
    // The host reads the program and the parameters again, as after its own program change.
    if (InstrumentHost* host = programs->getHost()) host->parametersChanged();
    // Reads the new name back so the strip shows it without waiting for tick.
    refresh();
}

PopupMenu* ProgramStrip::buildProgramMenu() const {
    auto* menu = new PopupMenu();
    std::vector<MenuItem*> items;
    for (const Category& c : categories()) {
        auto* sub = new PopupMenu(c.name);
        // Item ids are program + 1, and every item of every submenu is in one radio group. Program
        // 12 is id 13 in "Basses", and it is the item marked when it is current.
        for (int32_t i = c.first; i <= c.last; ++i) {
            char text[64] = {};
            // Without programs, the titles keep their numbers with an empty name.
            if (programs) programs->getProgramNameIndexed(i, text, static_cast<std::int32_t>(sizeof text));
            char title[96];
            std::snprintf(title, sizeof title, "%03d  %s", static_cast<int>(i), text);
            auto* item = new MenuItem(title, i + 1, MenuItem::kRadio);
            sub->addEntry(item);
            items.push_back(item);
        }
        menu->addEntry(sub);
    }
    PopupMenu::linkRadioGroup(items);
    for (MenuItem* item : items)
        if (item->getId() == program + 1) item->onSelected();
    return menu;
}

PopupMenu* ProgramStrip::buildZoomMenu() const {
    auto* menu = new PopupMenu();
    std::vector<MenuItem*> items;
    // Here the ids are the zoom levels themselves, and the current zoom's item is marked.
    for (int32_t level : Zoom::kLevels) {
        auto* item = new MenuItem("Zoom " + std::to_string(level) + " %", level, MenuItem::kRadio);
        menu->addEntry(item);
        items.push_back(item);
    }
    PopupMenu::linkRadioGroup(items);
    for (MenuItem* item : items)
        if (item->getId() == zoom) item->onSelected();
    return menu;
}

void ProgramStrip::chooseZoom(int32_t level) {
    // Only a known level reaches the callback, together with the context given to the constructor.
    if (Zoom::isLevel(level) && zoomChoice) zoomChoice(context, level);
}

void ProgramStrip::leftDown(const MouseEvent& event) {
    // Parts are tested in order and the first hit wins. A click on none of them returns without
    // marking the event handled.
    if (!bounds.contains(event.x, event.y)) return;
    void* window = parent ? parent->nativeWindow() : nullptr;
    if (previousArea().contains(event.x, event.y)) {
        step(-1);
    } else if (nextArea().contains(event.x, event.y)) {
        step(1);
    } else if (nameArea().contains(event.x, event.y)) {
        PopupMenu* menu = buildProgramMenu();
        // id - 1 undoes the program menu's offset.
        menu->setCallback(new ChoiceCallback(*this, [](ProgramStrip& s, int32_t id) { s.choose(id - 1); }));
        const Rect at = nameArea();
        menu->popup(window, at.x, at.bottom());
        delete menu;
    } else if (badgeArea().contains(event.x, event.y)) {
        PopupMenu* menu = buildZoomMenu();
        // The panel rebuilds for the new level once this click's dispatch is over.
        menu->setCallback(new ChoiceCallback(*this, [](ProgramStrip& s, int32_t level) { s.chooseZoom(level); }));
        const Rect at = badgeArea();
        menu->popup(window, at.x, at.bottom());
        delete menu;
    } else {
        return;
    }
    if (parent) parent->markHandled();
}
