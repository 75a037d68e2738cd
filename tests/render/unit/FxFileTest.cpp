// tests/render/unit/FxFileTest.cpp: program and bank files against hand-laid bytes.
#include "tools/render/FxFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends exactly four characters and no terminator, so text must hold at least four.
void put(Bytes& b, const char* text) {
    b.insert(b.end(), text, text + 4);
}
// Writes big-endian, most significant byte first: 7 becomes 00 00 00 07.
void put(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// An opaque program file for plug-in 'abcd' version 3, named "Lead", holding the chunk "xyz".
Bytes chunkProgram() {
    Bytes b;
    put(b, "CcnK");
    // The size field counts every byte after the magic and the size itself. The header is 56 bytes
    // up to the chunk-size field, plus 4 for that field and 3 for the chunk, so 63 - 8 = 55.
    put(b, 56 - 8 + 4 + 3);
    put(b, "FPCh");
    put(b, 1u);
    put(b, "abcd");
    put(b, 3u);
    put(b, 7u);  // parameter count, informative only
    // The array's zero fill pads the 28-byte name field after "Lead".
    const char name[28] = "Lead";
    b.insert(b.end(), name, name + 28);
    put(b, 3u);
    b.insert(b.end(), {'x', 'y', 'z'});
    return b;
}

// A parameter bank of two programs with two values each (0.25 = 0x3E800000, 1.0 = 0x3F800000).
Bytes parameterBank() {
    Bytes b;
    put(b, "CcnK");
    // Placeholder size, patched once the total length is known.
    put(b, 0u);
    put(b, "FxBk");
    put(b, 2u);
    put(b, "abcd");
    put(b, 1u);
    put(b, 2u);
    put(b, 1u);  // current program
    // The header fields fill 32 bytes; zero-filling up to 156 leaves the reserved area empty so
    // the first program starts at byte 156.
    b.resize(156, 0);
    for (const char* name : {"One", "Two"}) {
        put(b, "CcnK");
        // Each program is a 56-byte header plus two 4-byte values, 64 bytes in all, so its size
        // field is 64 - 8 = 56.
        put(b, 56 - 8 + 8);
        put(b, "FxCk");
        put(b, 1u);
        put(b, "abcd");
        put(b, 1u);
        put(b, 2u);
        char field[28] = {};
        std::strcpy(field, name);
        b.insert(b.end(), field, field + 28);
        // The values are written as raw float bit patterns, big-endian.
        put(b, 0x3E800000u);
        put(b, 0x3F800000u);
    }
    // The total is 156 + 2 × 64 = 284 bytes, so 276 goes into bytes 4 to 7, big-endian.
    const auto size = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    return b;
}

// The fxId the parser should report for the "abcd" the fixtures write, read as a big-endian 32-bit
// value.
constexpr std::int32_t kAbcd = 0x61626364;

TEST(FxFile, ReadsProgramAndBankLayouts) {
    FxPreset program;
    std::string error;
    ASSERT_TRUE(FxFile::parse(chunkProgram(), program, error)) << error;
    EXPECT_FALSE(program.bank);
    EXPECT_TRUE(program.opaque);
    EXPECT_EQ(program.fxId, kAbcd);
    EXPECT_EQ(program.fxVersion, 3);
    EXPECT_EQ(program.name, "Lead");
    EXPECT_EQ(program.chunk, (Bytes{'x', 'y', 'z'}));

    FxPreset bank;
    ASSERT_TRUE(FxFile::parse(parameterBank(), bank, error)) << error;
    EXPECT_TRUE(bank.bank);
    EXPECT_FALSE(bank.opaque);
    EXPECT_EQ(bank.currentProgram, 1);
    ASSERT_EQ(bank.programs.size(), 2u);
    EXPECT_EQ(bank.programs[1].name, "Two");
    EXPECT_EQ(bank.programs[1].params, (std::vector<float>{0.25f, 1.0f}));
}

// The round trip passes only if build reproduces every byte, including the informative parameter
// count 7 and the zeroed reserved area of the bank.
TEST(FxFile, WritesTheSameBytesItReads) {
    for (const Bytes& original : {chunkProgram(), parameterBank()}) {
        FxPreset preset;
        std::string error;
        ASSERT_TRUE(FxFile::parse(original, preset, error)) << error;
        EXPECT_EQ(FxFile::build(preset), original);
    }
}

TEST(FxFile, RefusesDamagedFiles) {
    // Overwrites four bytes at the given offset, big-endian. It takes its copy by value, so each
    // case damages its own file.
    auto with = [](Bytes b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        return b;
    };
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(n);
        return b;
    };
    // Offsets follow the layouts above: 4 is the size field, 8 the kind, and 56 the program's
    // chunk size. In the bank, 24 is the program count, and 156 + 24 is the first program's value
    // count. 0xFFFFFFFF is -1 when read as signed.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"wrong magic", with(chunkProgram(), 0, 0x52494646)},
        {"size past the end", with(chunkProgram(), 4, 1000)},
        {"truncated", cut(chunkProgram(), 40)},
        {"unknown kind", with(chunkProgram(), 8, 0x41424344)},
        {"chunk past the end", with(chunkProgram(), 56, 4)},
        {"negative count", with(parameterBank(), 24, 0xFFFFFFFF)},
        {"more programs than present", with(parameterBank(), 24, 3)},
        {"program values past the end", with(parameterBank(), 156 + 24, 50)},
    };
    for (const auto& c : cases) {
        FxPreset preset;
        std::string error;
        EXPECT_FALSE(FxFile::parse(c.file, preset, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Every truncation fails cleanly.
    for (const Bytes& original : {chunkProgram(), parameterBank()}) {
        // Each prefix shorter than the whole file, down to empty, must be refused, because some
        // declared size or field no longer fits.
        for (std::size_t n = 0; n < original.size(); ++n) {
            FxPreset preset;
            std::string error;
            EXPECT_FALSE(FxFile::parse(cut(original, n), preset, error)) << n;
        }
    }
}

// A bank whose program is itself a bank, nested deeper than any stack can follow: the parser
// must refuse the inner bank rather than recurse into it.
TEST(FxFile, RefusesBanksNestedInBanks) {
    // 100000 levels of 156 bytes make a buffer of about 15.6 MB, and each level's header claims
    // the rest of the buffer as its size. Level 0's size is 100000 × 156 - 8. Each bank holds one
    // program, which is the next level's bank header. Everything past the 28 written bytes of each
    // level stays zero.
    constexpr std::size_t kLevels = 100000;
    constexpr std::size_t kHeader = 156;
    Bytes b(kLevels * kHeader, 0);
    for (std::size_t level = 0; level < kLevels; ++level) {
        Bytes header;
        put(header, "CcnK");
        put(header, static_cast<std::uint32_t>((kLevels - level) * kHeader - 8));
        put(header, "FxBk");
        put(header, 2u);
        put(header, "abcd");
        put(header, 1u);
        put(header, 1u);  // one program: the next level
        std::copy(header.begin(), header.end(), b.begin() + static_cast<std::ptrdiff_t>(level * kHeader));
    }
    FxPreset preset;
    std::string error;
    EXPECT_FALSE(FxFile::parse(b, preset, error));
    // "bank program 1" shows the parse stopped at the outer bank's first program instead of
    // descending through the levels.
    EXPECT_NE(error.find("bank program 1"), std::string::npos) << error;
}

}  // namespace
