// editor/ProgramStrip.h: the panel's program strip in the plate at the lower right: the maker's
// badge that opens the zoom menu, the current program's number and name (a click opens the
// programs by category), and previous / next buttons that wrap round the bank.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Rect.h"
#include "gui/View.h"

class BitmapFont;
class PluginBase;
class PopupMenu;

// Programs chosen here go through the plug-in's own program change, as a host's would, and the
// host is told to read the program and parameters again. Changes made elsewhere (host, MIDI
// program change) show within one timer tick. UI thread.
class ProgramStrip : public View {
public:
    // Where the musician's zoom choice goes (the panel): the level, from the zoom menu.
    using ZoomChoice = void (*)(void* context, int32_t level);

    struct Category {
        const char* name;
        int32_t first;
        int32_t last;
    };
    // The factory bank's categories, in slot order, covering 0 .. 127.
    static const std::vector<Category>& categories();

    // The plate's rectangle at 100 %; the strip's parts are laid out inside it at `zoom`.
    static constexpr int32_t kPlateX = 790;
    static constexpr int32_t kPlateY = 300;
    static constexpr int32_t kPlateWidth = 70;
    static constexpr int32_t kPlateHeight = 199;

    // programs may be null (nothing is shown and nothing chosen); font: a counted reference is
    // taken (the hint font of the level).
    ProgramStrip(PluginBase* programs, BitmapFont* font, int32_t zoom, ZoomChoice zoomChoice, void* context);
    ~ProgramStrip() override;

    void draw(Surface& surface) override;
    void leftDown(const MouseEvent& event) override;
    void tick() override;

    // The parts, in window pixels.
    Rect badgeArea() const { return part(24, 13, 22, 22); }
    Rect nameArea() const { return part(6, 52, 58, 82); }
    Rect previousArea() const { return part(6, 142, 28, 22); }
    Rect nextArea() const { return part(36, 142, 28, 22); }

    // The actions behind the parts, also for tests without a window system.
    void step(int32_t direction);
    void choose(int32_t program);
    void chooseZoom(int32_t level);
    // The menus as they would open now: programs by category (ids are program + 1, the current
    // one ticked) and the zoom levels (ids are the levels, the current one ticked).
    PopupMenu* buildProgramMenu() const;
    PopupMenu* buildZoomMenu() const;

    int32_t shownProgram() const { return program; }
    const std::string& shownName() const { return name; }
    // The name as the strip breaks it into lines for its window.
    std::vector<std::string> nameLines() const;

private:
    Rect part(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Reads the current program and its name; repaints when either changed.
    void refresh();

    PluginBase* programs;
    BitmapFont* font;
    int32_t zoom;
    ZoomChoice zoomChoice;
    void* context;
    int32_t program = -1;
    std::string name;
};
