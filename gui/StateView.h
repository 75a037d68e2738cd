// gui/StateView.h: shows one frame of a filmstrip chosen by an index source.
#pragma once

#include <cstdint>

#include "gui/SourceListener.h"
#include "gui/View.h"

class Bitmap;
class IndexSource;

class StateView : public View, public SourceListener {
public:
    // Frame i sits at (0, i * frameHeight) of the filmstrip; a counted reference is taken.
    StateView(IndexSource* source, Bitmap* filmstrip, int32_t x, int32_t y, int32_t frameWidth, int32_t frameHeight);
    ~StateView() override;

    void update() override;
    // An index past the filmstrip's frames draws nothing.
    void draw(Surface& surface) override;

    int32_t cachedIndex() const { return cached; }

    static constexpr int32_t kUnset = -1;

private:
    IndexSource* source;
    int32_t cached = kUnset;
    Bitmap* filmstrip;
    int32_t frameWidth;
    int32_t frameHeight;
};
