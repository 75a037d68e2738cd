// tests/gui/ResourceArchiveTest.cpp: directory lookup, pixel conversion, damaged records, the
// process-wide archive, and the archive the build packs.
#include "gui/ResourceArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "base/Resources.h"
#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"

namespace {

// A small archive: bitmaps "Dot" (32-bit) and "dot" (24-bit), "pal" (8-bit), font "f", the same
// "dot" and "f" with deflated tables ("zdot", "zf"), and records whose tables are missing, short,
// out of the blob's range, or deflated streams that are damaged or disagree with their raw size.
struct ArchiveFixture : testing::Test {
    // The data area that every binary_reference offset indexes into; it grows as put and zref
    // append tables.
    std::vector<uint8_t> blob;
    // The XML text naming each record and pointing into blob by offset and size.
    std::string directory;
    // Built once per test, at the end of the constructor, from the finished directory and blob.
    std::unique_ptr<ResourceArchive> archive;

    // Returns the offset at which bytes start: the first call with 8 bytes returns 0 and the next
    // returns 8. Offsets are indices, so they stay valid when later appends reallocate the vector.
    size_t put(const std::vector<uint8_t>& bytes) {
        const size_t offset = blob.size();
        blob.insert(blob.end(), bytes.begin(), bytes.end());
        return offset;
    }
    // One self-closed reference element ending in CRLF, the line ending the shipped directory is
    // checked for.
    static std::string ref(const char* name, size_t offset, size_t size) {
        return "<binary_reference name=\"" + std::string(name) + "\" offset=\"" + std::to_string(offset) +
               "\" size=\"" + std::to_string(size) + "\"/>\r\n";
    }
    // compress2 at level 9 writes into a buffer of compressBound size and reports the bytes it
    // used, which the resize keeps; a zlib failure is recorded as a test failure.
    static std::vector<uint8_t> deflated(const std::vector<uint8_t>& bytes) {
        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        std::vector<uint8_t> out(size);
        EXPECT_EQ(compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9), Z_OK);
        out.resize(size);
        return out;
    }
    // A deflated table of `bytes` put in the blob, its raw size declared as `rawSize` (the
    // true size when negative); `damage` changes the stored stream first.
    std::string zref(const char* name, const std::vector<uint8_t>& bytes, int64_t rawSize = -1,
                     void (*damage)(std::vector<uint8_t>&) = nullptr) {
        // Damage is applied after compression, so the declared raw size still describes the intact
        // bytes.
        std::vector<uint8_t> stream = deflated(bytes);
        if (damage) damage(stream);
        const size_t offset = put(stream);
        // The name gains "_z", so "pixel_data" is stored as "pixel_data_z", and size is the stored
        // stream's length after any damage.
        return "<binary_reference name=\"" + std::string(name) + "_z\" offset=\"" + std::to_string(offset) +
               "\" size=\"" + std::to_string(stream.size()) + "\" raw_size=\"" +
               std::to_string(rawSize < 0 ? static_cast<int64_t>(bytes.size()) : rawSize) + "\"/>\r\n";
    }

    ArchiveFixture() {
        // Two 32-bit pixels of 4 bytes each; the loader is expected to turn 1, 2, 3, 4 into 3, 2,
        // 1, 4, reversing the first three bytes and keeping the fourth.
        const size_t dot32 = put({1, 2, 3, 4, 255, 255, 255, 0});
        // Two 24-bit pixels in 6 bytes, which the loader widens to 4 bytes each with a zero fourth
        // byte.
        const size_t dot24 = put({10, 20, 30, 40, 50, 60});
        // Indices 0 and 255 pick the first and the last palette entry.
        const size_t indices = put({0, 255});
        // 256 entries of 4 bytes; only entries 0 and 255 are set, and the test expects their first
        // three bytes reversed and the fourth byte cleared.
        std::vector<uint8_t> palette(1024, 0);
        std::memcpy(&palette[0], "\x01\x02\x03\x09", 4);
        std::memcpy(&palette[255 * 4], "\x07\x08\x09\x09", 4);
        const size_t pal = put(palette);
        // 256 widths of 4 bytes each; only the low byte of 'x' is set, so with every other width
        // zero the test expects glyphX['x' + 1] to be 2.
        std::vector<uint8_t> widths(1024, 0);
        widths['x' * 4] = 2;
        const size_t fontWidths = put(widths);
        // Every byte 3, so each 4-byte advance reads 0x03030303.
        const size_t fontAdvances = put(std::vector<uint8_t>(1024, 3));
        // An all-zero kerning table, so no pair changes a measured width.
        const size_t fontKerning = put(std::vector<uint8_t>(65536, 0));
        // Two bytes, one per pixel of the 2 by 1 glyph strip.
        const size_t fontPixels = put({100, 200});
        const std::vector<uint8_t> dotBytes{10, 20, 30, 40, 50, 60};
        // zdot and zf repeat dot and f with every table deflated, so
        // DeflatedTablesDecodeLikeRawOnes can compare them field by field with the raw records.
        std::string deflatedRecords =
            "<bitmap name=\"zdot\" bitdepth=\"24\" width=\"2\" height=\"1\">" + zref("pixel_data", dotBytes) +
            "</bitmap>\r\n" + "<font name=\"zf\" bitmap_width=\"2\" bitmap_height=\"1\">" +
            zref("glyph_widths_table", widths) + zref("advances_table", std::vector<uint8_t>(1024, 3)) +
            zref("kerning_table", std::vector<uint8_t>(65536, 0)) + zref("pixel_data", {100, 200}) + "</font>\r\n";
        // Damaged deflated tables: each record must decode to null.
        struct Damaged {
            const char* name;
            int64_t rawSize;
            void (*damage)(std::vector<uint8_t>&);
        };
        // Truncation drops 3 trailing bytes, zchecksum flips a bit of zlib's trailing checksum,
        // zheader inverts the first header byte, and zgarbage overwrites everything after the
        // 2-byte header; the three zraw sizes 7, 5 and 0 disagree with the true 6.
        const Damaged damaged[] = {
            {"ztruncated", -1, [](std::vector<uint8_t>& z) { z.resize(z.size() - 3); }},
            {"zchecksum", -1, [](std::vector<uint8_t>& z) { z.back() ^= 0x01; }},
            {"zheader", -1, [](std::vector<uint8_t>& z) { z[0] ^= 0xFF; }},
            {"zgarbage", -1, [](std::vector<uint8_t>& z) { std::fill(z.begin() + 2, z.end(), 0xA5); }},
            {"zrawlarger", 7, nullptr},
            {"zrawsmaller", 5, nullptr},
            {"zrawzero", 0, nullptr},
            // More than deflate can expand to: refused before any allocation.
            {"zrawabsurd", int64_t(1) << 60, nullptr},
        };
        // Each damaged variant becomes a 24-bit 2 by 1 bitmap named after its entry.
        for (const Damaged& d : damaged) {
            deflatedRecords += "<bitmap name=\"" + std::string(d.name) +
                               "\" bitdepth=\"24\" width=\"2\" height=\"1\">" +
                               zref("pixel_data", dotBytes, d.rawSize, d.damage) + "</bitmap>\r\n";
        }
        // znorawsize stores a valid deflated stream under pixel_data_z but declares no raw_size;
        // zpastend declares 100000000 bytes starting at dotZ, far beyond the end of blob.
        const std::vector<uint8_t> dotStream = deflated(dotBytes);
        const size_t dotZ = put(dotStream);
        deflatedRecords += "<bitmap name=\"znorawsize\" bitdepth=\"24\" width=\"2\" height=\"1\">" +
                           ref("pixel_data_z", dotZ, dotStream.size()) + "</bitmap>\r\n" +
                           "<bitmap name=\"zpastend\" bitdepth=\"24\" width=\"2\" height=\"1\">" +
                           "<binary_reference name=\"pixel_data_z\" offset=\"" + std::to_string(dotZ) +
                           "\" size=\"100000000\" raw_size=\"6\"/></bitmap>\r\n" +
                           // A font whose kerning table alone is damaged.
                           "<font name=\"zbadkerning\" bitmap_width=\"2\" bitmap_height=\"1\">" +
                           zref("glyph_widths_table", widths) + zref("advances_table", std::vector<uint8_t>(1024, 3)) +
                           zref("kerning_table", std::vector<uint8_t>(65536, 0), -1,
                                [](std::vector<uint8_t>& z) { z.resize(z.size() / 2); }) +
                           zref("pixel_data", {100, 200}) + "</font>\r\n";

        // Each damaged record breaks one rule: notable has no table; short is 2 by 2 and needs 16
        // bytes but points at 8; pastend starts 4 bytes before the end of the finished blob and
        // asks for 6; huge's offset plus 100 exceeds the largest signed 64-bit value; negative has
        // offset -4; nopalette is 8-bit with no palette; depth16 has an unsupported depth; nosize
        // lacks width and height; nokerning lacks its kerning table.
        directory =
            "<?xml version=\"1.0\" standalone=\"no\"?>\r\n<resource>\r\n" +
            std::string("<!-- comments and other nodes are skipped -->\r\n") +
            "<bitmap name=\"Dot\" bitdepth=\"32\" width=\"2\" height=\"1\">" + ref("pixel_data", dot32, 8) +
            "</bitmap>\r\n" + "<bitmap name=\"dot\" bitdepth=\"24\" width=\"2\" height=\"1\">" +
            ref("pixel_data", dot24, 6) + "</bitmap>\r\n" +
            "<bitmap name=\"pal\" bitdepth=\"8\" width=\"2\" height=\"1\">" + ref("pixel_data", indices, 2) +
            ref("palette_data", pal, 1024) + "</bitmap>\r\n" +
            "<font name=\"f\" bitmap_width=\"2\" bitmap_height=\"1\">" + ref("glyph_widths_table", fontWidths, 1024) +
            ref("advances_table", fontAdvances, 1024) + ref("kerning_table", fontKerning, 65536) +
            ref("pixel_data", fontPixels, 2) + "</font>\r\n" +
            // Damaged records: each must decode to null without reading outside the blob.
            "<bitmap name=\"notable\" bitdepth=\"32\" width=\"2\" height=\"1\"></bitmap>\r\n" +
            "<bitmap name=\"short\" bitdepth=\"32\" width=\"2\" height=\"2\">" + ref("pixel_data", dot32, 8) +
            "</bitmap>\r\n" + "<bitmap name=\"pastend\" bitdepth=\"24\" width=\"2\" height=\"1\">" +
            ref("pixel_data", blob.size() - 4, 6) + "</bitmap>\r\n" +
            "<bitmap name=\"huge\" bitdepth=\"24\" width=\"2\" height=\"1\">" +
            "<binary_reference name=\"pixel_data\" offset=\"9223372036854775800\" size=\"100\"/></bitmap>\r\n" +
            "<bitmap name=\"negative\" bitdepth=\"24\" width=\"2\" height=\"1\">" +
            "<binary_reference name=\"pixel_data\" offset=\"-4\" size=\"6\"/></bitmap>\r\n" +
            "<bitmap name=\"nopalette\" bitdepth=\"8\" width=\"2\" height=\"1\">" + ref("pixel_data", indices, 2) +
            "</bitmap>\r\n" + "<bitmap name=\"depth16\" bitdepth=\"16\" width=\"2\" height=\"1\">" +
            ref("pixel_data", dot32, 8) + "</bitmap>\r\n" + "<bitmap name=\"nosize\" bitdepth=\"32\">" +
            ref("pixel_data", dot32, 8) + "</bitmap>\r\n" +
            // 65536 x 65536 pixels: a 32-bit size_t product wraps to 0 and fits any table.
            "<bitmap name=\"wraps\" bitdepth=\"32\" width=\"65536\" height=\"65536\">" + ref("pixel_data", dot32, 8) +
            "</bitmap>\r\n" + "<font name=\"nokerning\" bitmap_width=\"2\" bitmap_height=\"1\">" +
            ref("glyph_widths_table", fontWidths, 1024) + ref("advances_table", fontAdvances, 1024) +
            ref("pixel_data", fontPixels, 2) + "</font>\r\n" + deflatedRecords + "</resource>\r\n";
        // The trailing NUL is counted in the size handed over, matching the single NUL the shipped
        // directory ends with.
        directory.push_back('\0');
        // Only pointers and sizes are passed; ObjectsOutliveTheClosedArchive shows that a loaded
        // bitmap no longer depends on blob.
        archive = std::make_unique<ResourceArchive>(directory.data(), directory.size(), blob.data(), blob.size());
    }
};

// Copies stride times height bytes, so any row padding is included; for Dot that is 8 times 1, 8
// bytes.
std::vector<uint8_t> bytesOf(const Bitmap& b) {
    return std::vector<uint8_t>(b.pixels.get(), b.pixels.get() + b.stride * b.height);
}

}  // namespace

// Every depth is checked against the byte order the loader produces: 32-bit swaps the first and
// third bytes, 24-bit does the same and adds a zero fourth byte, and 8-bit keeps its indices while
// its palette entries are converted.
TEST_F(ArchiveFixture, ConvertsEachDepthToBlueGreenRedAlpha) {
    std::unique_ptr<Bitmap> b32(archive->loadBitmap("Dot"));
    ASSERT_TRUE(b32);
    EXPECT_EQ(b32->bitDepth, 32);
    // 2 pixels of 4 bytes give a stride of 8.
    EXPECT_EQ(b32->stride, 8);
    EXPECT_EQ(b32->getRect(), Rect(0, 0, 2, 1));
    EXPECT_EQ(bytesOf(*b32), (std::vector<uint8_t>{3, 2, 1, 4, 255, 255, 255, 0}));

    std::unique_ptr<Bitmap> b24(archive->loadBitmap("dot"));
    ASSERT_TRUE(b24);
    // The 24-bit source is stored at 4 bytes per pixel, not 3.
    EXPECT_EQ(b24->bytesPerPixel, 4);
    EXPECT_EQ(bytesOf(*b24), (std::vector<uint8_t>{30, 20, 10, 0, 60, 50, 40, 0}));

    std::unique_ptr<Bitmap> b8(archive->loadBitmap("pal"));
    ASSERT_TRUE(b8);
    EXPECT_EQ(b8->bytesPerPixel, 1);
    EXPECT_EQ(b8->stride, 2);
    EXPECT_EQ(bytesOf(*b8), (std::vector<uint8_t>{0, 255}));
    // Palette entry 0 was 01 02 03 09 and becomes 03 02 01 00.
    EXPECT_EQ(std::memcmp(b8->palette.get(), "\x03\x02\x01\x00", 4), 0);
    EXPECT_EQ(std::memcmp(b8->palette.get() + 255 * 4, "\x09\x08\x07\x00", 4), 0);

    std::unique_ptr<BitmapFont> font(archive->loadFont("f"));
    ASSERT_TRUE(font);
    // Line height comes from bitmap_height 1.
    EXPECT_EQ(font->lineHeight(), 1);
    EXPECT_EQ(font->glyphX['x' + 1], 2);
    EXPECT_EQ(font->advance['x'], 0x03030303);
    // For one character the width is its glyph width, 2, not its advance, as
    // FontsFromLiberationSans shows for two.
    EXPECT_EQ(font->lineWidth("x"), 2);
}

// The zoom levels' records store their tables deflated; they decode to the same objects.
TEST_F(ArchiveFixture, DeflatedTablesDecodeLikeRawOnes) {
    // zdot against dot: the same size, depth and pixel bytes after inflating.
    std::unique_ptr<Bitmap> raw(archive->loadBitmap("dot")), inflated(archive->loadBitmap("zdot"));
    ASSERT_TRUE(raw && inflated);
    EXPECT_EQ(inflated->getRect(), raw->getRect());
    EXPECT_EQ(inflated->bitDepth, raw->bitDepth);
    EXPECT_EQ(bytesOf(*inflated), bytesOf(*raw));

    std::unique_ptr<BitmapFont> font(archive->loadFont("zf"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->lineHeight(), 1);
    EXPECT_EQ(font->glyphX['x' + 1], 2);
    EXPECT_EQ(font->advance['x'], 0x03030303);
    EXPECT_EQ(font->lineWidth("x"), 2);
}

// Lookup is exact and case-sensitive, and bitmaps and fonts are kept apart: "f" is found only as a
// font and "Dot" only as a bitmap.
TEST_F(ArchiveFixture, NamesAreExactAndCaseSensitivePerKind) {
    struct Case {
        const char* name;
        bool bitmap;
        bool found;
    };
    const Case cases[] = {
        {"Dot", true, true}, {"dot", true, true}, {"DOT", true, false}, {"Do", true, false},   {"Dot ", true, false},
        {"", true, false},   {"f", true, false},  {"f", false, true},   {"Dot", false, false}, {"F", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bitmap ? "bitmap " : "font ") << '"' << c.name << '"');
        if (c.bitmap) {
            std::unique_ptr<Bitmap> b(archive->loadBitmap(c.name));
            EXPECT_EQ(b != nullptr, c.found);
        } else {
            std::unique_ptr<BitmapFont> f(archive->loadFont(c.name));
            EXPECT_EQ(f != nullptr, c.found);
        }
    }
    std::unique_ptr<Bitmap> upper(archive->loadBitmap("Dot")), lower(archive->loadBitmap("dot"));
    // Dot is 32-bit and dot 24-bit, so differing depths show the two names reached two records.
    EXPECT_NE(upper->bitDepth, lower->bitDepth) << "two records, not one found twice";
}

// Each load builds a new object with its own pixel buffer and a reference count of 0.
TEST_F(ArchiveFixture, RepeatedLoadsGiveDistinctEqualObjects) {
    std::unique_ptr<Bitmap> a(archive->loadBitmap("Dot")), b(archive->loadBitmap("Dot"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a->pixels.get(), b->pixels.get());
    EXPECT_EQ(bytesOf(*a), bytesOf(*b));
    EXPECT_EQ(a->getRefCount(), 0);
    a->pixels[0] = 99;  // each caller owns its copy
    EXPECT_EQ(b->pixels[0], 3);
}

// Every listed record must come back null without the loader reading outside blob.
TEST_F(ArchiveFixture, DamagedRecordsDecodeToNull) {
    for (const char* name : {"notable", "short", "pastend", "huge", "negative", "nopalette", "depth16", "nosize",
                             "wraps", "ztruncated", "zchecksum", "zheader", "zgarbage", "zrawlarger", "zrawsmaller",
                             "zrawzero", "zrawabsurd", "znorawsize", "zpastend"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(archive->loadBitmap(name), nullptr);
    }
    // A font with one missing table fails as a whole, and so does zbadkerning, whose kerning
    // stream alone is cut in half.
    EXPECT_EQ(archive->loadFont("nokerning"), nullptr);
    EXPECT_EQ(archive->loadFont("zbadkerning"), nullptr);
}

// A directory that does not parse throws runtime_error from both the constructor and openArchive,
// and a failed open leaves no process-wide instance.
TEST(ResourceArchive, UnparsableDirectoryThrowsAndLeavesNothingOpen) {
    const uint8_t blob[4] = {};
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"unclosed element", std::string("<resource><bitmap name=\"a\">\r\n", 29)},
        {"empty", std::string()},
        {"mismatched tags", "<resource></bitmap>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(ResourceArchive(c.text.data(), c.text.size(), blob, sizeof blob), std::runtime_error);
        EXPECT_THROW(ResourceArchive::openArchive(c.text.data(), c.text.size(), blob, sizeof blob), std::runtime_error);
        EXPECT_EQ(ResourceArchive::instance(), nullptr);
        // closeArchive with nothing open is allowed, twice in a row.
        ResourceArchive::closeArchive();  // after a failed open: nothing to do
        ResourceArchive::closeArchive();
    }
    // Well-formed but without a "resource" root: it opens, and finds nothing.
    const std::string other = "<other><bitmap name=\"a\"/></other>";
    // A well-formed directory with another root opens, but no record is found in it.
    ResourceArchive::openArchive(other.data(), other.size(), blob, sizeof blob);
    ASSERT_NE(ResourceArchive::instance(), nullptr);
    EXPECT_EQ(ResourceArchive::instance()->loadBitmap("a"), nullptr);
    ResourceArchive::closeArchive();
    EXPECT_EQ(ResourceArchive::instance(), nullptr);
    ResourceArchive::closeArchive();
}

// The loaded bitmap keeps its converted pixels after the archive closes and blob is zeroed: byte 0
// is still 30.
TEST_F(ArchiveFixture, ObjectsOutliveTheClosedArchive) {
    ResourceArchive::openArchive(directory.data(), directory.size(), blob.data(), blob.size());
    std::unique_ptr<Bitmap> b(ResourceArchive::instance()->loadBitmap("dot"));
    ResourceArchive::closeArchive();
    std::fill(blob.begin(), blob.end(), 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->pixels[0], 30);
}

TEST_F(ArchiveFixture, OpensFromTheLibrarysEmbeddedResourcesById) {
    // Directory and blob are registered under ids 101 and 102; id 7 holds data of the blob's type.
    const ResourceEntry table[] = {
        {"xRes", 101, reinterpret_cast<const uint8_t*>(directory.data()), directory.size()},
        {"xDat", 102, blob.data(), blob.size()},
        {"xDat", 7, blob.data(), blob.size()},
    };
    installResources(table, 3);
    ResourceArchive::openArchive(101, 102);
    ASSERT_NE(ResourceArchive::instance(), nullptr);
    std::unique_ptr<Bitmap> b(ResourceArchive::instance()->loadBitmap("dot"));
    EXPECT_TRUE(b);
    ResourceArchive::closeArchive();
    // Wrong type for the directory, or a missing blob: the open throws and nothing is open.
    EXPECT_THROW(ResourceArchive::openArchive(7, 102), std::runtime_error);
    EXPECT_EQ(ResourceArchive::instance(), nullptr);
    EXPECT_THROW(ResourceArchive::openArchive(101, 103), std::runtime_error);
    EXPECT_EQ(ResourceArchive::instance(), nullptr);
    // An empty table is installed before this fixture's buffers are destroyed.
    installResources(nullptr, 0);
}

// The archive packed by the build, as the plug-in embeds it.
#ifdef QV_RESOURCE_OUT_DIR
namespace {
// Reads the whole file in binary mode; a missing file yields an empty vector, which SetUp's
// assertions catch.
std::vector<char> readFile(const std::string& name) {
    std::ifstream in(std::string(QV_RESOURCE_OUT_DIR) + "/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ShippedArchive : testing::Test {
    std::vector<char> directory = readFile("archive-directory.xml");
    std::vector<char> data = readFile("archive-data.bin");
    std::unique_ptr<ResourceArchive> archive;
    // An empty file stops the test before an archive is built from it.
    void SetUp() override {
        ASSERT_FALSE(directory.empty());
        ASSERT_FALSE(data.empty());
        archive = std::make_unique<ResourceArchive>(directory.data(), directory.size(),
                                                    reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
};
}  // namespace

TEST_F(ShippedArchive, DirectoryIsCrLfXmlEndingInNul) {
    const std::string text(directory.begin(), directory.end());
    // rfind with position 0 is a prefix test: the header and root tag must open the text.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" standalone=\"no\"?>\r\n<resource>\r\n", 0), 0u);
    EXPECT_EQ(text.back(), '\0');
    // The only NUL is the last byte.
    EXPECT_EQ(text.find('\0'), text.size() - 1);
    // Every LF must be preceded by a CR.
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_EQ(text[i - 1], '\r') << "at byte " << i;
}

TEST_F(ShippedArchive, HoldsEveryBitmapThePanelUses) {
    struct Case {
        const char* name;
        int32_t width, height, depth;
    };
    const Case cases[] = {
        {"button", 18, 54, 24},       {"resetmode", 44, 32, 32},    {"knob", 40, 5160, 32},
        {"slider", 11, 30, 32},       {"background", 868, 507, 32}, {"routing", 71, 145, 32},
        {"filtermodes", 44, 96, 32},  {"lfowaves", 40, 132, 32},    {"oscwaves", 40, 154, 32},
        {"shapermodes", 40, 132, 32}, {"chorusswitch", 44, 32, 32}, {"warm", 44, 32, 32},
        {"voices", 44, 64, 32},       {"voicemode", 44, 64, 32},    {"trigmode", 44, 96, 32},
        {"chord", 16, 592, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Bitmap> b(archive->loadBitmap(c.name));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width, c.width);
        EXPECT_EQ(b->height, c.height);
        EXPECT_EQ(b->bitDepth, c.depth);
        // The stride is width times 4 for every case, including the 24-bit button.
        EXPECT_EQ(b->stride, c.width * 4);
    }
    std::unique_ptr<Bitmap> knob(archive->loadBitmap("knob"));
    // The knob's corner lies outside the dial: transparent, and transparent pixels are white.
    EXPECT_EQ(std::memcmp(knob->pixels.get(), "\xFF\xFF\xFF\x00", 4), 0);
    std::unique_ptr<Bitmap> button(archive->loadBitmap("button"));
    // The button is 24-bit, so every fourth byte must be 0.
    for (int32_t i = 0; i < 18 * 54; ++i) ASSERT_EQ(button->pixels[i * 4 + 3], 0) << "pixel " << i;
    std::unique_ptr<Bitmap> background(archive->loadBitmap("background"));
    // The background is fully opaque: every alpha byte is 255.
    for (int32_t i = 0; i < 868 * 507; ++i) ASSERT_EQ(background->pixels[i * 4 + 3], 255) << "pixel " << i;
    // Bitmap names are case-sensitive here too.
    EXPECT_EQ(archive->loadBitmap("Knob"), nullptr);
}

TEST_F(ShippedArchive, FontsFromLiberationSans) {
    struct Case {
        const char* name;
        int32_t lineHeight, controlWidth;
    };
    // Each case gives the font's expected line height and the width of each of the 32 control
    // glyphs.
    for (const Case& c : {Case{"arial11", 13, 7}, Case{"arial12", 14, 8}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BitmapFont> font(archive->loadFont(c.name));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->lineHeight(), c.lineHeight);
        // The 32 control characters before the space each occupy controlWidth, so the space starts
        // at 32 times that.
        EXPECT_EQ(font->glyphX[32], 32 * c.controlWidth);
        // The last glyph ends exactly at stripWidth.
        EXPECT_EQ(font->glyphX[255] + font->glyphWidth[255], font->stripWidth);
        // Liberation Sans kerns A-T, T-A and F-comma by -152, -152 and -227 units of 2048;
        // at 11 and 12 pixels each rounds to -1. Comma-F has no pair.
        EXPECT_EQ(font->kern('A', 'T'), -1);
        EXPECT_EQ(font->kern('T', 'A'), -1);
        EXPECT_EQ(font->kern('F', ','), -1);
        EXPECT_EQ(font->kern(',', 'F'), 0);
        const int32_t apart = font->advance['A'] + font->glyphWidth['T'];
        // Two characters measure the first advance plus the last glyph's width plus their kerning
        // of -1.
        EXPECT_EQ(font->lineWidth("AT"), apart - 1);
        // A tab measures as four spaces.
        EXPECT_EQ(font->lineWidth("A\tT"), font->lineWidth("A    T"));
        EXPECT_GT(font->glyphWidth['W'], font->glyphWidth['i']);
        EXPECT_EQ(font->glyphWidth[' '], 0) << "a space has no ink";
        EXPECT_GT(font->advance[' '], 0);
    }
}
#endif

// Instances built on two host threads at once open their panels from the one archive: both
// find every record. (The parser resolved names in place on first read; run under
// ThreadSanitizer this showed as a race until the archive resolved them all when it opened.)
TEST_F(ArchiveFixture, LookupsFromTwoThreadsAtOnceFindEveryRecord) {
    // Each side counts its own failed lookups in its own element, so the two threads never write
    // the same counter.
    int missing[2] = {0, 0};
    // 200 rounds, each loading three bitmaps and one font and deleting them at once.
    auto look = [&](int side) {
        for (int round = 0; round < 200; ++round) {
            for (const char* name : {"Dot", "dot", "pal"}) {
                Bitmap* b = archive->loadBitmap(name);
                missing[side] += b ? 0 : 1;
                delete b;
            }
            BitmapFont* f = archive->loadFont("f");
            missing[side] += f ? 0 : 1;
            delete f;
        }
    };
    // The spawned thread runs side 1 while this thread runs side 0 over the same archive.
    std::thread other(look, 1);
    look(0);
    other.join();
    EXPECT_EQ(missing[0] + missing[1], 0);
}
