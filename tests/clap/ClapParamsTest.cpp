// tests/clap/ClapParamsTest.cpp: the params extension against the VST 2 build's parameters: the
// 83 real parameters under their stable ids with their names and ranges, value to text as the
// VST 2 display shows it and back, and values set through flush without any processing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frame/SynthParameterSet.h"
#include "host/ClapHost.h"
#include "host/PluginHost.h"

namespace {

std::vector<clap::ParamInfo> allInfo(ClapHost& clap) {
    std::vector<clap::ParamInfo> infos(clap.paramCount());
    for (std::uint32_t i = 0; i < infos.size(); ++i) EXPECT_TRUE(clap.paramInfo(i, infos[i])) << i;
    return infos;
}

// The real parameters: every one but the reserved slots, under its VST 2 index, with its name.
TEST(ClapParams, ExposeTheRealParametersUnderTheirVst2Indices) {
    ClapHost clap(QV_CLAP_PATH);
    PluginHost vst(QV_PLUGIN_PATH);
    const std::vector<clap::ParamInfo> infos = allInfo(clap);
    ASSERT_EQ(infos.size(), 83u);
    std::set<clap::Id> ids;
    for (const clap::ParamInfo& p : infos) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(ids.insert(p.id).second) << "id " << p.id << " twice";
        ASSERT_LT(p.id, static_cast<clap::Id>(vst.numParams()));
        EXPECT_EQ(std::string(p.name), vst.parameterName(static_cast<int>(p.id)));
        EXPECT_NE(std::string(p.name).rfind("-Dummy", 0), 0u);
        EXPECT_LT(p.minValue, p.maxValue);
        EXPECT_GE(p.defaultValue, p.minValue);
        EXPECT_LE(p.defaultValue, p.maxValue);
        EXPECT_TRUE(p.flags & clap::kParamIsAutomatable);
        EXPECT_FALSE(p.flags & (clap::kParamIsHidden | clap::kParamIsReadonly | clap::kParamIsBypass));
    }
    clap::ParamInfo beyond{};
    EXPECT_FALSE(clap.paramInfo(83, beyond));
}

// Plain values across each range: every step of a stepped parameter, five points of a
// continuous one.
std::vector<double> samplePoints(const clap::ParamInfo& p) {
    std::vector<double> points;
    if (p.flags & clap::kParamIsStepped) {
        for (double v = p.minValue; v <= p.maxValue; v += 1.0) points.push_back(v);
    } else {
        for (int k = 0; k <= 4; ++k) points.push_back(p.minValue + (p.maxValue - p.minValue) * k / 4.0);
    }
    return points;
}

// Each parameter's text is the VST 2 display of the same value, and the text read back gives a
// value that shows the same text again.
TEST(ClapParams, TextRoundTripAgreesWithTheVst2Display) {
    ClapHost clap(QV_CLAP_PATH);
    PluginHost vst(QV_PLUGIN_PATH);
    for (const clap::ParamInfo& p : allInfo(clap)) {
        for (double plain : samplePoints(p)) {
            SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(plain));
            const auto normalized = static_cast<float>((plain - p.minValue) / (p.maxValue - p.minValue));
            vst.setParameter(static_cast<int>(p.id), normalized);
            const std::string display = vst.parameterDisplay(static_cast<int>(p.id));
            const std::string text = clap.valueToText(p.id, plain);
            EXPECT_EQ(text, display);
            double back = std::nan("");
            ASSERT_TRUE(clap.textToValue(p.id, text, back)) << "\"" << text << "\" does not read";
            EXPECT_GE(back, p.minValue);
            EXPECT_LE(back, p.maxValue);
            EXPECT_EQ(clap.valueToText(p.id, back), text);
        }
    }
}

TEST(ClapParams, TextCallsKeepToTheirBuffersAndRefuseUnknownIds) {
    ClapHost clap(QV_CLAP_PATH);
    const clap::PluginParams* params = clap.params();
    char text[8];
    std::memset(text, 'x', sizeof text);
    // A buffer of four bytes: at most three characters and the NUL, nothing written beyond.
    ASSERT_TRUE(params->valueToText(clap.raw(), kF1Cutoff, 7.777, text, 4));
    EXPECT_LE(std::strlen(text), 3u);
    EXPECT_EQ(text[4], 'x');
    EXPECT_FALSE(params->valueToText(clap.raw(), kF1Cutoff, 1.0, text, 0));
    EXPECT_FALSE(params->valueToText(clap.raw(), kF1Cutoff, 1.0, nullptr, 8));
    EXPECT_FALSE(params->valueToText(clap.raw(), kF1Cutoff, std::nan(""), text, sizeof text));
    double value = 0.0;
    for (clap::Id id : {static_cast<clap::Id>(kDummy1), static_cast<clap::Id>(kSynthParamCount), clap::kInvalidId}) {
        EXPECT_FALSE(params->getValue(clap.raw(), id, &value)) << id;
        EXPECT_FALSE(params->valueToText(clap.raw(), id, 0.0, text, sizeof text)) << id;
        EXPECT_FALSE(params->textToValue(clap.raw(), id, "1", &value)) << id;
    }
    EXPECT_FALSE(params->textToValue(clap.raw(), kF1Cutoff, "not a number", &value));
    EXPECT_FALSE(params->textToValue(clap.raw(), kF1Cutoff, nullptr, &value));
    EXPECT_FALSE(params->getValue(clap.raw(), kF1Cutoff, nullptr));
}

// Hosts set values while nothing processes through flush: the values are taken (and read back)
// inactive, active and between processing calls; NaN and values outside the range get a sound
// answer.
TEST(ClapParams, FlushSetsValuesWithoutProcessing) {
    ClapHost clap(QV_CLAP_PATH);
    ClapEventCapture out;
    struct Step {
        const char* when;
        double sent;
        double readBack;
    };
    const Step steps[] = {
        {"inactive", 3.0, 3.0},          {"active", 6.0, 6.0},           {"NaN leaves the value", std::nan(""), 6.0},
        {"above the range", 99.0, 12.0}, {"below the range", -5.0, 0.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.when);
        if (std::string(s.when) == "active") {
            ASSERT_TRUE(clap.activate(44100.0, 1, 512));
        }
        ClapEventList in;
        in.paramValue(0, kF1Cutoff, s.sent);
        clap.flush(in, out);
        double value = -1.0;
        ASSERT_TRUE(clap.paramValue(kF1Cutoff, value));
        EXPECT_NEAR(value, s.readBack, 1e-5);
    }
    EXPECT_EQ(out.size(), 0u) << "nothing to report: the host made these changes";
    // Null lists are nothing to do.
    clap.params()->flush(clap.raw(), nullptr, nullptr);
}

}  // namespace
