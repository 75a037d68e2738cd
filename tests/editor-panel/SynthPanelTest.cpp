// tests/editor-panel/SynthPanelTest.cpp: the panel's controls, where they sit, and the round trip
// between them and the parameters in both directions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "editor/PanelLayout.h"
#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"
#include "gui/Drawing.h"
#include "gui/EditorBinding.h"
#include "gui/HeadlessMenu.h"
#include "gui/Knob.h"
#include "gui/PopupMenu.h"
#include "gui/RootFrame.h"
#include "gui/Slider.h"
#include "gui/StateView.h"

using panel_test::automations;
using panel_test::PanelFixture;

namespace {
// Shown by a filmstrip and set by step; every other real parameter is a knob or a fader.
const std::set<std::string> kSteppedControls = {
    "Wave1",    "Wave2",     "Wave3",  "VCAWarm", "Chorus",   "Voices",  "PlayMode",
    "TrigMode", "ResetMode", "F1Mode", "F1Warm",  "DistMode", "Routing", "F2Mode",
    "F2Warm",   "LFOWave",   "Chord1", "Chord2",  "Chord3",   "Chord4",  "Chord5",
};

bool overlaps(const Rect& a, const Rect& b) {
    return !a.intersection(b).isEmpty();
}
}  // namespace

TEST_F(PanelFixture, EveryParameterButTheDummiesHasOneControlOnTheRightPort) {
    for (int i = 0; i < kSynthParamCount; ++i) {
        const std::string name = parameters.parameter(i).getName();
        SCOPED_TRACE(name);
        ParameterBinding& b = *parameters.binding(i);
        const bool dummy = name.rfind("-Dummy", 0) == 0;
        const bool stepped = kSteppedControls.count(name) != 0;
        // A knob or fader and its readout follow the value and the text; a filmstrip the step.
        EXPECT_EQ(b.valuePort().listenerCount(), dummy || stepped ? 0 : 1);
        EXPECT_EQ(b.textPort().listenerCount(), dummy || stepped ? 0 : 1);
        EXPECT_EQ(b.stepPort().listenerCount(), stepped ? 1 : 0);
        EXPECT_EQ(control(i) != nullptr, !dummy);
        EXPECT_EQ(menuButton(i) != nullptr, stepped && name.find("Warm") == std::string::npos && name != "Chorus");
    }
    // Nothing else: 83 controls and the 17 list selectors' menu buttons; one readout per knob
    // and fader.
    EXPECT_EQ(layer(1).getDrawOrder().size(), 83u + 17u);
    EXPECT_EQ(layer(2).getDrawOrder().size(), 83u - 21u);
}

// The layout table and the factory share one enumeration of kinds, which no number converts to:
// each row's control is built as the kind the row places.
static_assert(!std::is_convertible_v<int, ControlKind>, "a bare number must not pass for a kind");

TEST_F(PanelFixture, EachControlIsBuiltAsTheKindItsRowPlaces) {
    int rows = 0;
    for (int i = 0; i < kSynthParamCount; ++i) {
        const PanelLayout::Row* row = PanelLayout::find(parameters.parameter(i).getName());
        if (!row) continue;
        SCOPED_TRACE(row->name);
        ++rows;
        const auto& built = panel->getFactory().getDescriptors();
        ASSERT_EQ(built.count(i), 1u);
        EXPECT_EQ(built.at(i).controlType, row->kind);
        EXPECT_EQ(built.at(i).bitmapName, PanelLayout::bitmapOf(*row));
    }
    EXPECT_EQ(rows, 83);
}

TEST_F(PanelFixture, ControlsSitWhereTheArtworkExpectsThem) {
    struct Case {
        int index;
        Rect bounds;
    };
    const Case
        cases[] =
            {
                {kF1Cutoff, Rect(22, 376, 40, 40)},  // knob centred on (42, 396)
                {kCHDepth, Rect(800, 216, 40, 40)},
                {kMix1, Rect(569, 127, 11, 135)},  // fader: 30-pixel handle plus 105 of travel
                {kModRel, Rect(761, 328, 11, 135)},
                {kVCAWarm, Rect(732, 140, 44, 16)},  // switch: one of two frames
                {kRouting, Rect(132, 449, 71, 29)},  // list selectors: one frame of the strip
                {kWave1, Rect(44, 133, 40, 22)},
                {kTrigMode, Rect(441, 237, 44, 16)},
                {kChord5, Rect(508, 255, 16, 16)},
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(parameters.parameter(c.index).getName());
        ASSERT_NE(control(c.index), nullptr);
        EXPECT_EQ(control(c.index)->getBounds(), c.bounds);
        if (MenuButton* m = menuButton(c.index)) {
            EXPECT_EQ(m->getBounds(), c.bounds);
        }
    }
    // No control hides another, and all lie inside the window.
    std::vector<std::pair<std::string, Rect>> placed;
    for (int i = 0; i < kSynthParamCount; ++i)
        if (View* v = control(i)) placed.emplace_back(parameters.parameter(i).getName(), v->getBounds());
    for (size_t a = 0; a < placed.size(); ++a) {
        const Rect& r = placed[a].second;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.right() <= 868 && r.bottom() <= 507) << placed[a].first;
        for (size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(overlaps(r, placed[b].second)) << placed[a].first << " / " << placed[b].first;
    }
}

TEST_F(PanelFixture, DraggingAKnobOrFaderWritesTheParameterAndTellsTheHostOnce) {
    struct Case {
        const char* name;
        int index;
        int32_t x, y, toY;
        float expected;
        const char* text;
    };
    const Case cases[] = {
        // 12 pixels up at 1/120 per pixel: 0.7 -> 0.8 of 0..12 octaves.
        {"knob", kF1Cutoff, 42, 396, 384, 0.8f, "9.600"},
        // The handle of 0.5 sits 52 of 105 pixels down; 21 up leaves 31: 74/105 of 0..200.
        {"fader", kMix1, 574, 190, 169, 74.0f / 105.0f, "140.952"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        automations().clear();
        root().leftDown(mouse(c.x, c.y, MouseEvent::kLeft));
        root().mouseMove(mouse(c.x, c.toY, MouseEvent::kLeft));
        root().leftUp(mouse(c.x, c.toY));
        EXPECT_NEAR(parameters.parameter(c.index).normalized(), c.expected, 1e-5f);
        ASSERT_EQ(automations().size(), 1u);
        EXPECT_EQ(automations()[0].index, c.index);
        EXPECT_NEAR(automations()[0].value, c.expected, 1e-5f);
        ASSERT_NE(readout(c.index), nullptr);
        EXPECT_EQ(readout(c.index)->getText(), c.text);
        // The editor has seen its own write: the next refresh has nothing to redraw.
        window->invalidated.clear();
        parameters.refreshChanged();
        EXPECT_TRUE(window->invalidated.empty());
    }
}

TEST_F(PanelFixture, ClickingASwitchTogglesItsStep) {
    const Rect r = control(kVCAWarm)->getBounds();
    ASSERT_EQ(displayText(kVCAWarm), "Warm");
    for (const char* expected : {"Clean", "Warm"}) {
        automations().clear();
        root().leftDown(mouse(r.x + 5, r.y + 5, MouseEvent::kLeft));
        root().leftUp(mouse(r.x + 5, r.y + 5));
        EXPECT_EQ(displayText(kVCAWarm), expected);
        EXPECT_EQ(automations().size(), 1u);
    }
}

TEST_F(PanelFixture, HostChangesReachTheControlsAtTheNextRefresh) {
    auto* knob = inner<Knob>(kF1Cutoff);
    auto* selector = dynamic_cast<StateView*>(control(kTrigMode));
    ASSERT_TRUE(knob && selector);
    window->paintAll();
    const Rect k = knob->getBounds();
    std::vector<uint32_t> before;
    for (int32_t y = k.y; y < k.bottom(); ++y)
        for (int32_t x = k.x; x < k.right(); ++x) before.push_back(window->canvas[y * 868 + x]);

    // What setParameter does: the value is stored, the editor has not seen it.
    parameters.parameter(kF1Cutoff).setFromHost(0.25f);
    parameters.parameter(kTrigMode).setFromHost(1.0f);
    EXPECT_NEAR(knob->cachedValue(), 0.7f, 1e-5f);
    EXPECT_EQ(selector->cachedIndex(), 0);
    EXPECT_EQ(readout(kF1Cutoff)->getText(), "8.400");

    window->invalidated.clear();
    parameters.refreshChanged();  // the editor window's timer tick
    EXPECT_NEAR(knob->cachedValue(), 0.25f, 1e-5f);
    EXPECT_EQ(selector->cachedIndex(), 5);
    EXPECT_EQ(readout(kF1Cutoff)->getText(), "3.000");
    EXPECT_TRUE(automations().empty());  // nothing echoed back to the host
    bool knobRepainted = false;
    for (const Rect& r : window->invalidated) knobRepainted |= r.intersection(k) == k;
    EXPECT_TRUE(knobRepainted);

    window->paintAll();
    size_t changed = 0, i = 0;
    for (int32_t y = k.y; y < k.bottom(); ++y)
        for (int32_t x = k.x; x < k.right(); ++x) changed += window->canvas[y * 868 + x] != before[i++];
    EXPECT_GT(changed, 0u);
}

TEST_F(PanelFixture, MenuEntriesFollowTheStepsAndSetTheChosenOne) {
    struct Case {
        int index;
        size_t entries;
        const char* first;
        const char* last;
        int32_t choice;  // item id; 0 is a dismissed menu
        int32_t step;
        const char* text;
    };
    const Case cases[] = {
        {kTrigMode, 6, "Staccato / Always glide", "Legato / No glide", 3, 2, "Stacc./Finger"},
        {kWave1, 4, "Saw", "Sine", 4, 3, "Sine"},
        {kWave2, 6, "Saw", "Sync Pulse", 5, 4, "Sync Saw"},
        {kChord1, 37, "0", "36", 37, 36, "36"},
        {kRouting, 5, "A->S->B", "(A+B)->S", 2, 1, "S->A->B"},
        {kVoices, 4, "1", "12", 3, 2, "6"},
        {kResetMode, 2, "Smart", "Reset", 2, 1, "Reset"},
        {kPlayMode, 4, "Poly", "Chord", 0, 0, "Poly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(parameters.parameter(c.index).getName());
        MenuButton* button = menuButton(c.index);
        ASSERT_NE(button, nullptr);
        auto* menu = static_cast<HeadlessMenu*>(button->getMenu().nativeMenu());
        ASSERT_EQ(menu->items.size(), c.entries);
        EXPECT_EQ(menu->items.front().title, c.first);
        EXPECT_EQ(menu->items.back().title, c.last);
        for (size_t k = 0; k < menu->items.size(); ++k) EXPECT_EQ(menu->items[k].id, int32_t(k + 1));

        automations().clear();
        menu->nextChoice = c.choice;
        const Rect r = button->getBounds();
        root().leftDown(mouse(r.x + 3, r.y + 3, MouseEvent::kLeft));
        root().leftUp(mouse(r.x + 3, r.y + 3));
        EXPECT_EQ(menu->trackCount, 1);
        EXPECT_EQ(menu->trackedX, r.x);  // opens at the selector's top-left corner
        EXPECT_EQ(menu->trackedY, r.y);
        EXPECT_EQ(parameters.binding(c.index)->stepPort().getIndex(), c.step);
        EXPECT_EQ(displayText(c.index), c.text);
        EXPECT_EQ(dynamic_cast<StateView*>(control(c.index))->cachedIndex(), c.step);
        EXPECT_EQ(automations().size(), c.choice != 0 ? 1u : 0u);
    }
}

TEST_F(PanelFixture, HoveringAKnobOrFaderShowsItsDisplayTextAboveIt) {
    std::unique_ptr<BitmapFont> font(ResourceArchive::instance()->loadFont("arial11"));
    ASSERT_TRUE(font);
    const int32_t m = font->textWidth("99.9");
    struct Case {
        int index;
        int32_t x, y, readoutX, readoutY;
        const char* text;
    };
    const Case cases[] = {
        // 15 right of the centre less half a sample text; 13-pixel line plus 15 above it.
        {kF1Cutoff, 42, 396, 42 - m / 2 + 15, 396 - 28, "8.400"},
        // A fader's anchor is its handle's centre at the top (y + 13); its readout sits 10 lower.
        {kMix1, 574, 190, 574 - m / 2 + 15, 129 + 13 + 10 - 28, "100.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(parameters.parameter(c.index).getName());
        ValueReadout* r = readout(c.index);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getBounds().x, c.readoutX);
        EXPECT_EQ(r->getBounds().y, c.readoutY);
        EXPECT_FALSE(r->isVisible());
        root().mouseMove(mouse(c.x, c.y));
        for (int t = 0; t < HoverHint::kDelayTicks; ++t) root().tick();
        EXPECT_TRUE(r->isVisible());
        EXPECT_EQ(r->getText(), c.text);
        root().mouseMove(mouse(860, 500));
        EXPECT_FALSE(r->isVisible());
    }
}

TEST_F(PanelFixture, DestroyingThePanelLeavesNoListenerOnTheParameters) {
    panel.reset();
    for (int i = 0; i < kSynthParamCount; ++i) {
        ParameterBinding& b = *parameters.binding(i);
        EXPECT_EQ(b.valuePort().listenerCount() + b.stepPort().listenerCount() + b.textPort().listenerCount(), 0);
    }
    // The parameters keep working without an editor.
    parameters.parameter(kF1Cutoff).setFromHost(0.1f);
    parameters.refreshChanged();
    parameters.binding(kVoices)->stepPort().setIndex(3);
    EXPECT_EQ(displayText(kVoices), "12");
}

TEST(SynthPanelWithoutArtwork, ShowsADarkRedPanelAndNoControls) {
    ResourceArchive::closeArchive();
    SynthParameterSet parameters(nullptr);
    auto* window = new FakeHostWindow();
    SynthPanel panel(nullptr, parameters, window);
    parameters.refreshChanged();
    window->paintAll();
    EXPECT_EQ(window->pixel(0, 0), Colour(128, 0, 0));
    EXPECT_EQ(window->pixel(799, 506), Colour(128, 0, 0));
    for (Layer* layer : window->rootFrame().getLayers()) {
        if (layer == window->rootFrame().getLayers().front()) continue;
        EXPECT_TRUE(layer->getDrawOrder().empty());
    }
}

TEST(SynthPanelInTheEditorBinding, BuildsWithoutAWindowAndTakesTheBindingAlong) {
    panel_test::openShippedArchive();
    SynthParameterSet parameters(nullptr);
    {
        // As the plug-in builds it: before the host has opened the editor.
        auto* binding = new EditorBinding(868, 507);
        SynthPanel panel(nullptr, parameters, binding);
        EXPECT_EQ(binding->rootFrame().getLayers().size(), 3u);
        parameters.refreshChanged();
        EXPECT_EQ(parameters.binding(kF1Cutoff)->valuePort().listenerCount(), 1);
    }
    EXPECT_EQ(parameters.binding(kF1Cutoff)->valuePort().listenerCount(), 0);
    ResourceArchive::closeArchive();
}

// Each control paints the frame of the drawn artwork that its value selects, over the background
// at its place: the archive's pixels blended as the toolkit blends them (within the one step the
// background's own blend may leave in the tile).
TEST_F(PanelFixture, ControlsPaintTheirArtworkFrameForTheirValue) {
    struct Case {
        int index;
        float value;   // knobs and faders
        int32_t step;  // selectors and switches (value < 0)
        const char* bitmap;
        int32_t frame;  // frames are height / registered count tall
    };
    const Case cases[] = {
        {kF1Cutoff, 1.0f, 0, "knob", 128},   {kTune1, 0.0f, 0, "knob", 0},    {kLFORate, 0.5f, 0, "knob", 64},
        {kTrigMode, -1, 4, "trigmode", 4},   {kRouting, -1, 3, "routing", 3}, {kVCAWarm, -1, 0, "warm", 0},
        {kChorus, -1, 1, "chorusswitch", 1}, {kChord2, -1, 7, "chord", 7},    {kWave2, -1, 5, "oscwaves", 5},
        {kMix1, 1.0f, 0, "slider", 0},
    };
    std::unique_ptr<Bitmap> background(ResourceArchive::instance()->loadBitmap("background"));
    ASSERT_TRUE(background);
    for (const Case& c : cases) {
        if (c.value >= 0) parameters.binding(c.index)->valuePort().setValue(c.value);
        else parameters.binding(c.index)->stepPort().setIndex(c.step);
    }
    window->paintAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(parameters.parameter(c.index).getName());
        std::unique_ptr<Bitmap> strip(ResourceArchive::instance()->loadBitmap(c.bitmap));
        ASSERT_TRUE(strip);
        const int32_t frames = PanelLayout::frames(c.bitmap);
        const int32_t h = strip->height / frames;
        // A fader at full value shows its handle at the top of its travel.
        const Rect at = control(c.index)->getBounds();
        int32_t worst = 0;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < strip->width; ++x) {
                const uint8_t* s = strip->pixels.get() + (c.frame * h + y) * strip->stride + x * 4;
                const uint8_t* d = background->pixels.get() + (at.y + y) * background->stride + (at.x + x) * 4;
                const uint32_t painted = window->canvas[static_cast<size_t>(at.y + y) * 868 + at.x + x];
                for (int ch = 0; ch < 3; ++ch) {
                    const int32_t expected = blendChannel(d[ch], s[ch], s[3]);
                    const int32_t got = static_cast<int32_t>((painted >> (8 * ch)) & 0xFF);
                    worst = std::max(worst, std::abs(got - expected));
                }
            }
        }
        EXPECT_LE(worst, 1);
    }
}
