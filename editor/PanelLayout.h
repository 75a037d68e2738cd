// editor/PanelLayout.h: where every control of the synth panel sits and which filmstrip shows
// it. Plain data with no toolkit dependency: the panel builds its controls from it and the
// artwork generator draws the background's labels, scales and frames from the same rows.
#pragma once

#include <cstdint>
#include <string>

#include "editor/ControlKind.h"

class PanelLayout {
public:
    static constexpr int32_t kPanelWidth = 868;
    static constexpr int32_t kPanelHeight = 507;
    static constexpr int32_t kFaderTravel = 105;
    static constexpr int32_t kFaderAnchorDrop = 13;  // the handle's centre below the row's y
    static constexpr int32_t kListSelectorSize = 1;  // makes the anchor the top-left corner

    // Knobs: centre; faders: the handle's centre at the top of the travel is 13 pixels below
    // (x, y); list selectors: one pixel right and two down from the top-left corner; switches:
    // the top-left corner.
    struct Row {
        const char* name;
        int32_t x;
        int32_t y;
        ControlKind kind;
    };
    struct FilmstripRow {
        const char* name;
        const char* bitmap;
    };
    struct FrameCount {
        const char* bitmap;
        int32_t frames;
    };
    struct Box {
        int32_t x, y, width, height;
    };

    static const Row* rows();
    static int rowCount();
    static const FrameCount* frameCounts();
    static int frameCountCount();

    // The row of a parameter name (exact, case-sensitive), or null.
    static const Row* find(const std::string& name);
    // The bitmap showing a list selector or switch, or null.
    static const char* filmstrip(const std::string& name);
    // Frames registered for a bitmap, 0 if none.
    static int32_t frames(const std::string& bitmap);
    // The bitmap a row's control is drawn with: the template of its kind, or its filmstrip.
    static const char* bitmapOf(const Row& row);
    // The rectangle the control of a row covers, given one frame of its bitmap.
    static Box controlBox(const Row& row, int32_t frameWidth, int32_t frameHeight);
};
