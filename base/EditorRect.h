// base/EditorRect.h: the editor's rectangle in window pixels, four 16-bit values laid out as
// VST 2 hosts read them (our VST 2 layer names it vst::ERect).
#pragma once

#include <cstdint>

struct EditorRect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

static_assert(sizeof(EditorRect) == 8, "editor rectangle is four 16-bit values");
