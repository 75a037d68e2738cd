// tests/lv2ui/Lv2UiPortValueTest.cpp: the user interface and the plug-in's LV2 adapter read the
// same control-port values as the same parameter values, so the panel shows what the plug-in
// plays; and what the panel writes, the plug-in takes as the value the panel shows.
#include <gtest/gtest.h>

#include "frame/SynthParameterSet.h"
#include "frame/lv2/Lv2Adapter.h"
#include "frame/lv2/Lv2UiBridge.h"

namespace {

// Normalized positions a control can stand at: the ends, steps, and between steps.
const float kPositions[] = {0.0f, 0.013f, 0.1f, 0.25f, 0.37f, 0.5f, 0.511f, 0.6543f, 0.99f, 1.0f};

TEST(Lv2UiPortValues, TheUiAndThePlugInAgreeOnEveryParametersValues) {
    SynthParameterSet ui(nullptr);
    SynthParameterSet plugin(nullptr);
    for (int i = 0; i < ui.count(); ++i) {
        Parameter& shown = ui.parameter(i);
        Parameter& played = plugin.parameter(i);
        if (Lv2PortMap::isPlaceholder(shown.getName())) continue;
        SCOPED_TRACE(shown.getName());
        const float minimum = shown.getMinimum(), maximum = shown.getMaximum();
        for (float x : kPositions) {
            SCOPED_TRACE(x);
            // The panel moves a control to x and writes the port; the plug-in reads it.
            shown.setFromEditor(x);
            const float written = Lv2UiBridge::portValue(shown, x);
            played.setFromHost(Lv2Adapter::normalizedValue(minimum, maximum, written));
            EXPECT_NEAR(played.normalized(), shown.normalized(), 1e-6f) << "written " << written;
            if (shown.isStepped()) {
                EXPECT_EQ(played.normalized(), shown.normalized());
            }
            // The host sends a port value, to the plug-in and to the panel alike.
            const float port = minimum + (maximum - minimum) * x;
            played.setFromHost(Lv2Adapter::normalizedValue(minimum, maximum, port));
            shown.setFromHost(Lv2UiBridge::normalizedValue(shown, port));
            EXPECT_NEAR(played.normalized(), shown.normalized(), 1e-6f) << "port " << port;
            if (shown.isStepped()) {
                EXPECT_EQ(played.normalized(), shown.normalized());
            }
        }
    }
}

}  // namespace
