// editor/ControlDescriptor.h: what the panel asks the control factory to build for one parameter.
#pragma once

#include <cstdint>
#include <string>

#include "editor/ControlKind.h"
#include "gui/Bitmap.h"

class ParameterBinding;

// Holds a counted reference to its image, so it is neither copied nor moved: the factory builds
// each one in place in its map.
struct ControlDescriptor {
    ControlDescriptor() = default;
    ControlDescriptor(const ControlDescriptor&) = delete;
    ControlDescriptor& operator=(const ControlDescriptor&) = delete;
    ~ControlDescriptor() { setImage(nullptr); }

    // Takes a counted reference to image (may be null) and drops the previous one.
    void setImage(Bitmap* bitmap) {
        if (bitmap) bitmap->addRef();
        if (image) image->release();
        image = bitmap;
    }

    int32_t parameterIndex = 0;
    ControlKind controlType = ControlKind::Knob;
    // The anchor; where it lies on the control depends on the type (see ControlFactory).
    int32_t x = 0;
    int32_t y = 0;
    // 0 unless the panel sets them: a fader's travel is its height, a list selector gets 1 x 1.
    int32_t width = 0;
    int32_t height = 0;
    std::string bitmapName;
    Bitmap* image = nullptr;              // counted reference, or null when the archive lacks the bitmap
    int32_t frameCount = 0;               // 0 when no frame count was registered for bitmapName
    std::string menuText;                 // list selectors: the entries joined with ";"
    ParameterBinding* binding = nullptr;  // not owned; may be null
};
