// tests/lv2/Lv2BundleTest.cpp: the built bundle as lilv's own tool, the LV2 validator and a
// lilv host read it: lv2info prints the plug-in, all its ports and presets without a warning,
// the validator finds no error, and the ports describe the parameter table.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Lv2Host.h"
#include "base/ProjectVersion.h"
#include "frame/SynthParameterSet.h"
#include "frame/lv2/Lv2PortMap.h"
#include "tests/ToolSkip.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Lv2Bundle, Lv2infoPrintsEveryPortAndPresetWithoutAWarning) {
    if (std::system("command -v lv2info >/dev/null 2>&1") != 0)
        QV_SKIP_WITHOUT_TOOL("lv2info (Debian package lilv-utils) is not installed");
    // The build's bundles, and beside them the LV2 vocabularies the description uses, so that
    // lilv knows the instrument class; no other plug-in joins in.
    const fs::path scratch = fs::temp_directory_path() / ("qv-lv2info-" + std::to_string(getpid()));
    const fs::path vocabularies = scratch / "vocabularies";
    fs::remove_all(scratch);
    fs::create_directories(vocabularies);
    for (const char* vocabulary :
         {"core", "atom", "midi", "units", "options", "buf-size", "state", "presets", "ui", "urid", "port-props"}) {
        const fs::path bundle = fs::path("/usr/lib/lv2") / (std::string(vocabulary) + ".lv2");
        if (fs::exists(bundle)) fs::create_directory_symlink(bundle, vocabularies / bundle.filename());
    }
    const std::string command = "LV2_PATH='" + std::string(QV_LV2_DIR) + ":" + vocabularies.string() +
                                "' lv2info urn:quorvelan:synth >'" + (scratch / "out").string() + "' 2>'" +
                                (scratch / "err").string() + "'";
    const int status = std::system(command.c_str());
    const std::string out = readFile(scratch / "out"), err = readFile(scratch / "err");
    fs::remove_all(scratch);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("Class:             Instrument Plugin"), std::string::npos) << out;
    EXPECT_NE(out.find("Has latency:       yes, reported by port 5"), std::string::npos) << out;

    const SynthParameterSet set(nullptr);
    const Lv2PortMap map(set);
    for (std::uint32_t port = 0; port < map.portCount(); ++port) {
        EXPECT_NE(out.find("\n\tPort " + std::to_string(port) + ":\n"), std::string::npos) << "port " << port;
    }
    EXPECT_EQ(out.find("\n\tPort " + std::to_string(map.portCount()) + ":\n"), std::string::npos);
    for (std::uint32_t port = Lv2PortMap::kFirstControl; port < map.portCount(); ++port) {
        const std::string symbol = Lv2PortMap::symbolFor(set.parameter(map.parameterForPort(port)).getName());
        EXPECT_NE(out.find("Symbol:      " + symbol + "\n"), std::string::npos) << symbol;
    }
    // One line per preset between "Presets:" and the first port.
    const std::size_t from = out.find("Presets:");
    ASSERT_NE(from, std::string::npos);
    std::istringstream lines(out.substr(from, out.find("\tPort 0:") - from));
    std::string line;
    int presets = -1;  // the heading line itself
    while (std::getline(lines, line)) presets += line.find_first_not_of(" \t") != std::string::npos ? 1 : 0;
    EXPECT_EQ(presets, 128);
}

// The description, manifest and presets checked against the LV2 vocabularies' own rules
// (types, domains and ranges of every property), as lv2-dev's validator does.
TEST(Lv2Bundle, PassesTheLv2Validator) {
    if (std::system("command -v lv2_validate >/dev/null 2>&1 && command -v sord_validate >/dev/null 2>&1") != 0)
        QV_SKIP_WITHOUT_TOOL("lv2_validate with sord_validate (Debian packages lv2-dev and sordi) is not installed");
    const fs::path bundle = QV_LV2_BUNDLE_DIR;
    const fs::path out = fs::temp_directory_path() / ("qv-lv2validate-" + std::to_string(getpid()));
    std::string command = "lv2_validate";
    for (const char* file : {"manifest.ttl", "quorvelan.ttl", "presets.ttl"})
        command += " '" + (bundle / file).string() + "'";
    const int status = std::system((command + " >'" + out.string() + "' 2>&1").c_str());
    const std::string report = readFile(out);
    fs::remove(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    EXPECT_NE(report.find("Found 0 errors"), std::string::npos) << report;
}

// Each control port carries its parameter's range; stepped parameters are integer ports, and
// those shown as texts list every step's text.
TEST(Lv2Bundle, ControlPortsDescribeTheirParameters) {
    const LilvPlugin* plugin = Lv2Host::plugin();
    ASSERT_NE(plugin, nullptr);
    LilvWorld* world = Lv2Host::world();
    const SynthParameterSet set(nullptr);
    const Lv2PortMap map(set);
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), map.portCount());
    LilvNode* integer = lilv_new_uri(world, LV2_CORE__integer);
    LilvNode* enumeration = lilv_new_uri(world, LV2_CORE__enumeration);
    struct Expected {
        const char* symbol;
        int points;  // scale points; 0 for none
        const char* firstText;
    };
    // A list, a two-way switch, a number shown as itself and a continuous parameter.
    for (const Expected& e : {Expected{"Wave2", 6, "Saw"}, Expected{"F1Warm", 2, "Clean"}, Expected{"Tune1", 0, ""},
                              Expected{"F1Cutoff", 0, ""}}) {
        SCOPED_TRACE(e.symbol);
        LilvNode* symbol = lilv_new_string(world, e.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
        lilv_node_free(symbol);
        ASSERT_NE(port, nullptr);
        const int index = map.parameterForPort(lilv_port_get_index(plugin, port));
        const Parameter& p = set.parameter(index);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        EXPECT_EQ(lilv_node_as_float(min), p.getMinimum());
        EXPECT_EQ(lilv_node_as_float(max), p.getMaximum());
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        EXPECT_EQ(lilv_port_has_property(plugin, port, integer), p.isStepped());
        EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), e.points > 0);
        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        EXPECT_EQ(points ? static_cast<int>(lilv_scale_points_size(points)) : 0, e.points);
        LILV_FOREACH(scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            if (lilv_node_as_float(lilv_scale_point_get_value(point)) == 0.0f) {
                EXPECT_STREQ(lilv_node_as_string(lilv_scale_point_get_label(point)), e.firstText);
            }
        }
        lilv_scale_points_free(points);
    }
    lilv_node_free(integer);
    lilv_node_free(enumeration);
}

}  // namespace

namespace {

// The one version and licence of the project, as a host reads them from the bundle: the
// release's minor and micro numbers (the major one is part of the plug-in's identity) and the
// licence by its SPDX URI.
TEST(Lv2Bundle, DeclaresTheReleaseVersionAndLicence) {
    const LilvPlugin* plugin = Lv2Host::plugin();
    ASSERT_NE(plugin, nullptr);
    LilvWorld* world = Lv2Host::world();
    const auto value = [&](const char* predicateUri) {
        LilvNode* predicate = lilv_new_uri(world, predicateUri);
        LilvNodes* values = lilv_plugin_get_value(plugin, predicate);
        lilv_node_free(predicate);
        std::string text =
            values && lilv_nodes_size(values) == 1 ? lilv_node_as_string(lilv_nodes_get_first(values)) : "";
        lilv_nodes_free(values);
        return text;
    };
    EXPECT_EQ(value(LV2_CORE__minorVersion), std::to_string(kVersionMinor));
    EXPECT_EQ(value(LV2_CORE__microVersion), std::to_string(kVersionPatch));
    EXPECT_EQ(value("http://usefulinc.com/ns/doap#license"), "http://spdx.org/licenses/" + std::string(kLicenceSpdx));
}

}  // namespace
