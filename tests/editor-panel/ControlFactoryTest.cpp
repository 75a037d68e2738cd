// tests/editor-panel/ControlFactoryTest.cpp: menu text splitting, menus, and the views built
// for descriptors the panel does not produce itself (missing pieces, no hints).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "editor/ControlFactory.h"
#include "gui/HeadlessMenu.h"
#include "gui/Knob.h"
#include "gui/MenuItem.h"
#include "gui/PopupMenu.h"
#include "gui/RootFrame.h"
#include "gui/StateView.h"

TEST(ControlFactory, SplitsMenuTextAtEverySemicolon) {
    struct Case {
        const char* text;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"", {}},
        {"Poly", {"Poly"}},
        {"Saw;Pulse;Sine", {"Saw", "Pulse", "Sine"}},
        {"Staccato / Always glide;Legato / No glide", {"Staccato / Always glide", "Legato / No glide"}},
        {"a;", {"a", ""}},
        {";a", {"", "a"}},
        {";", {"", ""}},
    };
    ControlFactory factory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(factory.splitMenuText(c.text), c.entries);
    }
}

TEST(ControlFactory, MenuItemsCountFromOneInOneRadioGroup) {
    ControlFactory factory;
    std::unique_ptr<PopupMenu> menu(factory.buildMenu({"Sine", "Triangle", "Square"}));
    EXPECT_EQ(menu->getTitle(), "");
    auto* native = static_cast<HeadlessMenu*>(menu->nativeMenu());
    ASSERT_EQ(native->items.size(), 3u);
    EXPECT_EQ(native->items[1].title, "Triangle");
    // Choosing one item marks it and clears the one chosen before.
    for (int32_t id : {2, 3}) {
        native->nextChoice = id;
        menu->popup(nullptr, 0, 0);
    }
    EXPECT_FALSE(native->isChecked(2));
    EXPECT_TRUE(native->isChecked(3));
    EXPECT_EQ(static_cast<MenuItem*>(menu->entry(1))->getCheckMode(), MenuItem::kRadio);
}

namespace {
struct FactoryFixture : testing::Test {
    SynthParameterSet parameters{nullptr};
    ControlFactory factory;
    RootFrame root{nullptr};
    Layer* controls = new Layer();
    Layer* overlay = new Layer();

    void SetUp() override {
        panel_test::openShippedArchive();
        root.addLayer(controls);
        root.addLayer(overlay);
        factory.registerTemplate(ControlKind::Knob, "knob");
        factory.setHintFont("arial11");
    }
    void TearDown() override { ResourceArchive::closeArchive(); }
};
}  // namespace

TEST_F(FactoryFixture, MissingPiecesGiveNoControlOrAWholeBitmap) {
    // An unknown type, a bitmap the archive lacks, and a type without a template: no view.
    factory.addDescriptor(kTune1, 50, 50, static_cast<ControlKind>(5), parameters.binding(kTune1), "knob");
    factory.addDescriptor(kTune2, 50, 50, ControlKind::Knob, parameters.binding(kTune2), "noSuchBitmap");
    factory.addDescriptor(kTune3, 50, 50, ControlKind::Switch, parameters.binding(kTune3));
    for (int index : {kTune1, kTune2, kTune3}) {
        ASSERT_NE(factory.descriptor(index), nullptr);
        EXPECT_EQ(factory.createControl(*factory.descriptor(index)), nullptr);
    }
    // Filmstrips with no registered frame count show the whole picture instead of dividing by 0.
    factory.addDescriptor(kPW1, 100, 100, ControlKind::Knob, parameters.binding(kPW1), "slider");
    ControlDescriptor& list =
        factory.addDescriptor(kWave1, 200, 100, ControlKind::List, parameters.binding(kWave1), "warm");
    list.width = list.height = 1;
    list.menuText = "Clean;Warm";
    factory.buildControls(*controls, *overlay);
    // In parameter order: the selector with its menu button, then the hinted knob.
    ASSERT_EQ(controls->getDrawOrder().size(), 3u);
    EXPECT_EQ(controls->getDrawOrder()[0]->getBounds(), Rect(200, 100, 44, 32));
    EXPECT_EQ(controls->getDrawOrder()[1]->getBounds(), Rect(200, 100, 44, 32));
    EXPECT_EQ(controls->getDrawOrder()[2]->getBounds(), Rect(95, 85, 11, 30));
}

TEST_F(FactoryFixture, WithoutHintsOrBindingAKnobStandsAlone) {
    factory.addDescriptor(kFine1, 50, 50, ControlKind::Knob, nullptr);
    factory.buildControls(*controls, *overlay);
    factory.setHintsEnabled(false);
    factory.addDescriptor(kFine1, 50, 50, ControlKind::Knob, parameters.binding(kFine1));
    factory.buildControls(*controls, *overlay);
    ASSERT_EQ(controls->getDrawOrder().size(), 2u);
    EXPECT_NE(dynamic_cast<Knob*>(controls->getDrawOrder()[0]), nullptr);
    EXPECT_NE(dynamic_cast<Knob*>(controls->getDrawOrder()[1]), nullptr);
    EXPECT_TRUE(overlay->getDrawOrder().empty());
    // The bound knob on top takes the drag: 24 pixels at 1/120 each.
    root.leftDown(panel_test::PanelFixture::mouse(50, 50, MouseEvent::kLeft));
    root.mouseMove(panel_test::PanelFixture::mouse(50, 26, MouseEvent::kLeft));
    EXPECT_NEAR(parameters.parameter(kFine1).normalized(), 0.7f, 1e-5f);
}
