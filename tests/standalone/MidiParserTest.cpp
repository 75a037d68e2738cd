// tests/standalone/MidiParserTest.cpp: byte streams as ports deliver them, split and interleaved.
#include <gtest/gtest.h>

#include <vector>

#include "standalone/ChannelFilter.h"
#include "standalone/MidiParser.h"

namespace {

struct Parsed {
    int status, data1, data2;
    bool operator==(const Parsed& o) const { return status == o.status && data1 == o.data1 && data2 == o.data2; }
};

// Every message is fed at frame offset 0, and the frame is dropped. The parser is passed by
// reference, so its running status carries over between calls.
std::vector<Parsed> parse(MidiParser& parser, const std::vector<std::uint8_t>& bytes) {
    std::vector<Parsed> out;
    parser.feed(bytes.data(), bytes.size(), 0, [&](const MidiMessage& m) {
        out.push_back({m.status, m.data1, m.data2});
    });
    return out;
}

struct StreamCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<Parsed> expected;
};

class MidiParserStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(MidiParserStream, GivesCompleteMessages) {
    MidiParser parser;
    EXPECT_EQ(parse(parser, GetParam().bytes), GetParam().expected) << GetParam().what;
}

// Program change and channel pressure take one data byte and leave data2 at 0. A clock inside a
// note comes out at once and does not break the note. Sysex and song position (0xF2, two data
// bytes) both clear running status, so the data bytes after them are dropped. A new status byte
// discards a half-received message.
INSTANTIATE_TEST_SUITE_P(
    Streams, MidiParserStream,
    ::testing::Values(
        StreamCase{"note on and off", {0x90, 60, 100, 0x80, 60, 0}, {{0x90, 60, 100}, {0x80, 60, 0}}},
        StreamCase{"running status", {0x91, 60, 100, 62, 90, 60, 0}, {{0x91, 60, 100}, {0x91, 62, 90}, {0x91, 60, 0}}},
        StreamCase{"one data byte", {0xC3, 5, 7, 0xD0, 64}, {{0xC3, 5, 0}, {0xC3, 7, 0}, {0xD0, 64, 0}}},
        StreamCase{"clock inside a note", {0x90, 60, 0xF8, 100}, {{0xF8, 0, 0}, {0x90, 60, 100}}},
        StreamCase{"sysex skipped, status cleared", {0x90, 1, 2, 0xF0, 0x7E, 60, 100, 0xF7, 61, 5}, {{0x90, 1, 2}}},
        StreamCase{"data before any status", {60, 100, 0xB0, 7, 127}, {{0xB0, 7, 127}}},
        StreamCase{"bend", {0xE2, 0x00, 0x40}, {{0xE2, 0x00, 0x40}}},
        StreamCase{
            "song position cancels running status", {0x90, 1, 2, 0xF2, 3, 4, 5, 6}, {{0x90, 1, 2}, {0xF2, 3, 4}}},
        StreamCase{"status interrupts a message", {0x90, 60, 0xB0, 1, 2}, {{0xB0, 1, 2}}}));

TEST(MidiParser, MessagesSplitAcrossCallsComplete) {
    MidiParser parser;
    // The half message stays inside the parser until its last byte arrives in the next call.
    EXPECT_TRUE(parse(parser, {0x90, 60}).empty());
    EXPECT_EQ(parse(parser, {100}), (std::vector<Parsed>{{0x90, 60, 100}}));
    parser.reset();
    EXPECT_TRUE(parse(parser, {61, 100}).empty()) << "a reset forgets the running status";
}

TEST(ChannelFilter, OmniTakesEveryChannelAndOneChannelOnlyItsOwn) {
    const MidiMessage onChannel3{0, 0x92, 60, 100};
    const MidiMessage clock{0, 0xF8, 0, 0};
    ChannelFilter omni;
    EXPECT_TRUE(omni.accepts(onChannel3));
    // Channels count from 1 (filter 3 takes status 0x92). Clock has no channel, so it passes any
    // filter.
    ChannelFilter three(3), four(4);
    EXPECT_TRUE(three.accepts(onChannel3));
    EXPECT_FALSE(four.accepts(onChannel3));
    EXPECT_TRUE(four.accepts(clock));
    // Out-of-range channels, negative or above 16, fall back to omni.
    for (int bad : {-1, 17, 1000}) EXPECT_EQ(ChannelFilter(bad).get(), ChannelFilter::kOmni) << bad;
}

}  // namespace
