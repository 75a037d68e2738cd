// tests/editor-panel/ArchiveRecordsTest.cpp: the directory the packer wrote holds exactly the
// records the editor relies on (kinds, names, sizes, depths, table sizes, in blob order), and
// the panel's frame counts cut each filmstrip into whole frames of the size its controls use.
// The 100 % records keep their raw tables; the zoom levels' records store every table deflated.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/PanelLayout.h"
#include "tinyxml2.h"

namespace {
struct Record {
    const char* kind;
    const char* name;
    int width, height;  // fonts: strip height only (the line height), width unchecked
    int depth;          // bitmaps
    int frames;         // frames the panel registers; 0 for the background and fonts
    int frameHeight;
};

const Record kRecords[] = {
    {"font", "arial11", 0, 13, 0, 0, 0},           {"font", "arial12", 0, 14, 0, 0, 0},
    {"bitmap", "button", 18, 54, 24, 2, 27},       {"bitmap", "resetmode", 44, 32, 32, 2, 16},
    {"bitmap", "knob", 40, 5160, 32, 129, 40},     {"bitmap", "slider", 11, 30, 32, 1, 30},
    {"bitmap", "background", 868, 507, 32, 0, 0},  {"bitmap", "routing", 71, 145, 32, 5, 29},
    {"bitmap", "filtermodes", 44, 96, 32, 6, 16},  {"bitmap", "lfowaves", 40, 132, 32, 6, 22},
    {"bitmap", "oscwaves", 40, 154, 32, 7, 22},    {"bitmap", "shapermodes", 40, 132, 32, 6, 22},
    {"bitmap", "chorusswitch", 44, 32, 32, 2, 16}, {"bitmap", "warm", 44, 32, 32, 2, 16},
    {"bitmap", "voices", 44, 64, 32, 4, 16},       {"bitmap", "voicemode", 44, 64, 32, 4, 16},
    {"bitmap", "trigmode", 44, 96, 32, 6, 16},     {"bitmap", "chord", 16, 592, 32, 37, 16},
};

std::vector<char> readResource(const char* name) {
    std::ifstream in(std::string(QV_RESOURCE_OUT_DIR) + "/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The byte size of a record's table (the inflated size of a deflated one), or -1 when the record
// has no such table.
int64_t tableSize(const tinyxml2::XMLElement* record, const std::string& table, bool deflated = false) {
    for (auto* r = record->FirstChildElement("binary_reference"); r; r = r->NextSiblingElement("binary_reference"))
        if (r->Attribute("name") && std::string(r->Attribute("name")) == table)
            return r->Int64Attribute(deflated ? "raw_size" : "size", -1);
    return -1;
}
}  // namespace

TEST(ArchiveRecords, DirectoryListsExactlyTheRecordsOfThePanelInBlobOrder) {
    std::vector<char> text = readResource("archive-directory.xml");
    const std::vector<char> blob = readResource("archive-data.bin");
    ASSERT_FALSE(text.empty());
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.data()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = doc.FirstChildElement("resource");
    ASSERT_NE(root, nullptr);
    const tinyxml2::XMLElement* e = root->FirstChildElement();
    int64_t end = 0;
    // Each record is followed by its zoom levels: the panel's font at every level above 100,
    // every bitmap at 200 % (each frame twice the size).
    std::vector<Record> expected;
    std::vector<std::string> names;
    for (const Record& r : kRecords) {
        expected.push_back(r);
        names.push_back(r.name);
        if (std::string(r.kind) == "font") {
            if (std::string(r.name) != "arial11") continue;
            for (int zoom : {125, 150, 175, 200, 250, 300}) {
                Record z = r;
                z.height = (r.height * zoom + 50) / 100;
                expected.push_back(z);
                names.push_back(std::string(r.name) + "@" + std::to_string(zoom));
            }
        } else {
            Record z = r;
            z.width = 2 * r.width;
            z.height = 2 * r.height;
            z.frameHeight = 2 * r.frameHeight;
            expected.push_back(z);
            names.push_back(std::string(r.name) + "@200");
        }
    }
    for (size_t k = 0; k < expected.size(); ++k) {
        Record r = expected[k];
        r.name = names[k].c_str();
        SCOPED_TRACE(r.name);
        ASSERT_NE(e, nullptr) << "the directory ends early";
        // A table's size, checking it is stored raw at 100 % and deflated at other levels.
        const bool zoomed = names[k].find('@') != std::string::npos;
        auto declared = [&](const std::string& table) {
            EXPECT_EQ(tableSize(e, zoomed ? table : table + "_z"), -1) << table;
            return zoomed ? tableSize(e, table + "_z", true) : tableSize(e, table);
        };
        EXPECT_STREQ(e->Name(), r.kind);
        EXPECT_STREQ(e->Attribute("name"), r.name);
        if (std::string(r.kind) == "font") {
            EXPECT_EQ(e->IntAttribute("bitmap_height"), r.height);
            EXPECT_EQ(declared("pixel_data"), int64_t{e->IntAttribute("bitmap_width")} * r.height);
            EXPECT_EQ(declared("glyph_widths_table"), 1024);
            EXPECT_EQ(declared("advances_table"), 1024);
            EXPECT_EQ(declared("kerning_table"), 65536);
        } else {
            EXPECT_EQ(e->IntAttribute("width"), r.width);
            EXPECT_EQ(e->IntAttribute("height"), r.height);
            EXPECT_EQ(e->IntAttribute("bitdepth"), r.depth);
            EXPECT_EQ(declared("pixel_data"), int64_t{r.width} * r.height * (r.depth / 8));
            EXPECT_EQ(tableSize(e, "palette_data"), -1);
            EXPECT_EQ(tableSize(e, "palette_data_z"), -1);
            // The panel cuts the filmstrip into frames of the size its controls take.
            EXPECT_EQ(PanelLayout::frames(names[k].substr(0, names[k].find('@'))), r.frames);
            if (r.frames > 0) {
                EXPECT_EQ(r.height % r.frames, 0);
                EXPECT_EQ(r.height / r.frames, r.frameHeight);
            }
        }
        for (auto* t = e->FirstChildElement("binary_reference"); t; t = t->NextSiblingElement("binary_reference")) {
            // Tables lie back to back in the blob, in directory order.
            EXPECT_EQ(t->Int64Attribute("offset"), end) << t->Attribute("name");
            end = t->Int64Attribute("offset") + t->Int64Attribute("size");
        }
        e = e->NextSiblingElement();
    }
    EXPECT_EQ(e, nullptr) << "an extra record: " << (e ? e->Attribute("name") : "");
    EXPECT_EQ(end, static_cast<int64_t>(blob.size()));
}
