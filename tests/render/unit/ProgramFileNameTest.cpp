// tests/render/unit/ProgramFileNameTest.cpp: a program's name can never lead a file elsewhere.
#include "tools/render/ProgramFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null file means the name is not compared, only held to the path rules checked below.
struct NameCase {
    std::string program;
    const char* file;
};

TEST(ProgramFileName, KeepsOnlyPlainCharacters) {
    // The program number is zero-padded to the given width (7 at width 3 gives 007). When
    // printable letters remain, a '-' and the cleaned name follow. Each run of other characters
    // becomes one '_', and leading or trailing runs are dropped: "../../etc/passwd" gives
    // "etc_passwd". The two UTF-8 bytes in "Brücke" become a single '_'. '-' and '+' are kept.
    const NameCase cases[] = {
        {"Warm Pad", "007-Warm_Pad.wav"},
        {"Init", "007-Init.wav"},
        {"../../etc/passwd", "007-etc_passwd.wav"},
        {"..", "007.wav"},
        {"", "007.wav"},
        {"   ", "007.wav"},
        {"a/b\\c:d", "007-a_b_c_d.wav"},
        {"Bell\x01\n\t\x7F"
         "Tone",
         "007-Bell_Tone.wav"},
        {"Br\xC3\xBC"
         "cke",
         "007-Br_cke.wav"},  // UTF-8 letters are not kept
        {"-rf +5", "007--rf_+5.wav"},
        {std::string(200, 'x'), nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string name = ProgramFileName::make(7, 3, c.program, ".wav");
        if (c.file) {
            EXPECT_EQ(name, c.file);
        }
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find('\\'), std::string::npos);
        EXPECT_EQ(name.find(".."), std::string::npos);
        // The limit is three digits, one dash, at most kLongestName name characters, and the
        // four-character ".wav".
        EXPECT_LE(name.size(), 3 + 1 + ProgramFileName::kLongestName + 4);
        for (char ch : name) EXPECT_TRUE(ch > 0x20 && ch < 0x7F) << static_cast<int>(ch);
    }
    EXPECT_EQ(ProgramFileName::make(127, 3, "Last", ".wav"), "127-Last.wav");
    // Width 4 pads 5 to 0005. 127 already fills width 3.
    EXPECT_EQ(ProgramFileName::make(5, 4, "X", ".flac"), "0005-X.flac");
}

}  // namespace
