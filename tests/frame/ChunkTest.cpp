// Programs and chunks: blob records, bank loading, and corrupt input that must neither crash
// nor spill into slots it does not describe.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TestPlugin.h"
#include "frame/ByteStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes chunkOf(TestPlugin& plugin, bool preset) {
    void* data = nullptr;
    const std::int32_t size = plugin.getChunk(&data, preset);
    const auto* p = static_cast<const std::uint8_t*>(data);
    return Bytes(p, p + size);
}

std::string nameAt(TestPlugin& plugin, int index) {
    char text[256] = {};
    plugin.getProgramNameIndexed(0, index, text);
    return text;
}

void putInt(Bytes& b, size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// A bank whose program i has Mix1 = i / 127, is named "Bank i" and whose current program is 9.
Bytes distinctBank() {
    TestPlugin source;
    for (int i = 0; i < 128; ++i) {
        source.setProgram(i);
        source.setParameter(kMix1, i / 127.0f);
        std::string name = "Bank " + std::to_string(i);
        source.setProgramName(name.data());
    }
    source.setProgram(9);
    return chunkOf(source, false);
}

// The live Mix1 of program i, read by selecting it.
float mixOf(TestPlugin& plugin, int i) {
    plugin.setProgram(i);
    return plugin.getParameter(kMix1);
}

constexpr size_t kEntry = 1188;
constexpr size_t entryAt(int i) {
    return 20 + kEntry * static_cast<size_t>(i);
}

// The audio thread of a host sending MIDI program changes, program after program (each stride
// further), until done is set.
std::thread programChangesUntil(TestPlugin& plugin, std::atomic<bool>& done, int stride) {
    return std::thread([&plugin, &done, stride] {
        vst::VstMidiEvent change{};
        change.type = vst::kEventMidi;
        change.byteSize = sizeof change;
        change.midiData[0] = static_cast<char>(0xC0);
        vst::VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<vst::VstEvent*>(&change);
        for (int k = 0; !done.load(); k = (k + stride) % 128) {
            change.midiData[1] = static_cast<char>(k);
            plugin.processEvents(&list);
        }
    });
}

}  // namespace

TEST(ProgramBlob, RecordsLoadInAnyOrderAndUnknownOnesAreSkipped) {
    RecordingHost host;
    TestPlugin plugin;
    // Hand-built blob: tag, version, an unknown record 7 of 10 bytes, parameters (one entry
    // unknown, then Mix1 = 50 and Wave2 = 4), then the name, then the end.
    Bytes blob(200, 0);
    ByteStream out = ByteStream::writer(blob.data(), 200);
    out.writeBytes("TEM", 4);
    out.writeInt32(0);
    out.writeInt32(7);
    out.writeInt32(10);
    out.writeBytes("0123456789", 10);
    out.writeInt32(2);
    out.writeInt32(36);
    out.writeUint32(0x12345678u);
    out.writeUint32(0x9ABCDEF0u);
    out.writeFloat(1.0f);
    out.writeUint32(ParameterSet::hashName("Mix1"));
    out.writeUint32(ParameterSet::tagName("Mix1"));
    out.writeFloat(50.0f);
    out.writeUint32(ParameterSet::hashName("Wave2"));
    out.writeUint32(ParameterSet::tagName("Wave2"));
    out.writeInt32(4);
    out.writeInt32(1);
    out.writeInt32(24);
    out.writeBytes("Handmade\0zzzzzzzzzzzzzzz", 24);
    out.writeInt32(0);
    const float vibBefore = plugin.getParameter(kVibRate);
    plugin.setChunk(blob.data(), static_cast<std::int32_t>(out.position()), true);
    EXPECT_FLOAT_EQ(plugin.getParameter(kMix1), 0.25f);
    EXPECT_FLOAT_EQ(plugin.getParameter(kWave2), 0.8f);
    EXPECT_EQ(plugin.getParameter(kVibRate), vibBefore);  // absent: unchanged
    char name[256];
    plugin.getProgramName(name);
    EXPECT_STREQ(name, "Handmade");
    EXPECT_EQ(nameAt(plugin, 0), "Handmade");
}

TEST(ProgramBlob, NameOnlyBlobRenamesAndKeepsValues) {
    RecordingHost host;
    TestPlugin plugin;
    plugin.setParameter(kF1Cutoff, 0.3f);
    const float cutoff = plugin.getParameter(kF1Cutoff);
    Bytes blob(44, 0);
    ByteStream out = ByteStream::writer(blob.data(), 44);
    out.writeBytes("TEM", 4);
    out.writeInt32(0);
    out.writeInt32(1);
    out.writeInt32(24);
    out.writeBytes("Just A Name", 12);
    out.skip(12);
    out.writeInt32(0);
    plugin.setChunk(blob.data(), 44, true);
    EXPECT_EQ(plugin.getParameter(kF1Cutoff), cutoff);
    char name[256];
    plugin.getProgramName(name);
    EXPECT_STREQ(name, "Just A Name");
}

TEST(ProgramNames, HostSeesAtMost23Characters) {
    RecordingHost host;
    TestPlugin plugin;
    char thirty[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    plugin.setProgramName(thirty);
    char text[256];
    plugin.getProgramName(text);
    EXPECT_STREQ(text, thirty);                             // the live name keeps 30 characters...
    EXPECT_EQ(nameAt(plugin, 0), std::string(thirty, 24));  // ...the table 24
    // ...and the dispatcher hands the host no more than its 24-byte buffer holds.
    char host24[32];
    std::memset(host24, 'x', sizeof host24);
    plugin.dispatcher(vst::kEffGetProgramName, 0, 0, host24, 0);
    EXPECT_EQ(std::string(host24), std::string(thirty, 23));
    EXPECT_EQ(host24[24], 'x');
    std::memset(host24, 'x', sizeof host24);
    plugin.dispatcher(vst::kEffGetProgramNameIndexed, 0, 0, host24, 0);
    EXPECT_EQ(std::string(host24), std::string(thirty, 23));
    EXPECT_EQ(host24[24], 'x');
    EXPECT_EQ(plugin.dispatcher(vst::kEffGetProgramNameIndexed, 128, 0, host24, 0), 0);
}

// Corrupt banks: every case must load exactly the entries that fit before the first misfit
// and leave the others as they were.
TEST(BankChunk, CorruptInputNeverCrashesOrSpillsIntoOtherSlots) {
    const Bytes good = distinctBank();
    ASSERT_EQ(good.size(), 152084u);
    struct Case {
        const char* name;
        Bytes data;
        int loaded;   // entries 0..loaded-1 come from the bank, the rest stay "Init n"
        int current;  // program selected afterwards
    };
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    const Case cases[] = {
        {"whole bank", good, 128, 9},
        {"cut inside entry 3", Bytes(good.begin(), good.begin() + static_cast<long>(entryAt(3) + 500)), 3, 9},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 15), 0, 0},
        {"count far above 128", with([](Bytes& b) { putInt(b, 12, 0x7FFFFFFF); }), 128, 9},
        {"negative count", with([](Bytes& b) { putInt(b, 12, -5); }), 0, 9},
        {"entry 2 size below 32", with([](Bytes& b) { putInt(b, entryAt(2), 31); }), 2, 9},
        {"entry 2 size negative", with([](Bytes& b) { putInt(b, entryAt(2), -1188); }), 2, 9},
        {"entry 5 longer than a slot", with([](Bytes& b) { putInt(b, entryAt(5), 32 + 4 * 1156 + 1); }), 5, 9},
        {"entry 7 runs past the end", with([](Bytes& b) { putInt(b, entryAt(7), 0x7FFFFFF0); }), 7, 9},
        {"current index 128 keeps the program", with([](Bytes& b) { putInt(b, 16, 128); }), 128, 0},
        {"current index negative keeps the program", with([](Bytes& b) { putInt(b, 16, -1); }), 128, 0},
        {"name field without a NUL", with([](Bytes& b) { std::memset(&b[entryAt(0) + 4], 'N', 28); }), 128, 9},
        {"garbage", Bytes(5000, 0xA5), 0, 0},
        {"one byte", Bytes(1, 'R'), 0, 0},
        {"magic only", Bytes{'R', 'Z', 'B', 0}, 0, 0},
        {"odd size after the magic", Bytes{'R', 'Z', 'B', 0, 1, 2, 3}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        TestPlugin plugin;
        Bytes data = c.data;  // an exact-size heap copy: reading past it is caught by ASan
        EXPECT_EQ(plugin.setChunk(data.data(), static_cast<std::int32_t>(data.size()), false), 1);
        EXPECT_EQ(plugin.getProgram(), c.current);
        for (int i = 0; i < 128; ++i) {
            const bool fromBank = i < c.loaded;
            const std::string name = nameAt(plugin, i);
            if (i == 0 && std::string(c.name) == "name field without a NUL") {
                EXPECT_EQ(name, std::string(27, 'N'));  // the field's 28th byte stands for the NUL
            } else {
                EXPECT_EQ(name, fromBank ? "Bank " + std::to_string(i) : "Init " + std::to_string(i + 1)) << i;
            }
            EXPECT_NEAR(mixOf(plugin, i), fromBank ? i / 127.0f : 0.5f, 1e-6f) << i;
        }
    }
}

// Program chunks cut at every length, and records with hostile lengths.
TEST(ProgramChunk, TruncatedOrHostileBlobsLoadOnlyWhatTheyHold) {
    RecordingHost host;
    TestPlugin source;
    source.setParameter(kMix2, 1.0f);
    const Bytes blob = chunkOf(source, true);
    ASSERT_EQ(blob.size(), 1156u);
    TestPlugin target;
    for (size_t n = 0; n <= blob.size(); ++n) {
        TestPlugin& plugin = target;
        plugin.setParameter(kMix2, 0.0f);
        Bytes cut(blob.begin(), blob.begin() + static_cast<long>(n));
        plugin.setChunk(cut.empty() ? nullptr : cut.data(), static_cast<std::int32_t>(n), true);
        // Mix2 (index 21) has the entry at 8 + 32 + 8 + 12 * 21: loaded once all of it is there.
        const bool loaded = n >= 8 + 32 + 8 + 12 * 21 + 12;
        ASSERT_EQ(plugin.getParameter(kMix2), loaded ? 1.0f : 0.0f) << n;
    }
    struct Case {
        const char* name;
        std::int32_t type, length;
    };
    const Case hostile[] = {
        {"unknown record with negative length", 7, -16},
        {"name record with negative length", 1, -8},
        {"parameter record with negative length", 2, -12},
        {"parameter record longer than the data", 2, 0x7FFFFFFF},
        {"unknown record longer than the data", 9, 0x7FFFFFF0},
    };
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.name);
        Bytes b = blob;
        putInt(b, 8, c.type);  // replaces the name record's header
        putInt(b, 12, c.length);
        TestPlugin plugin;
        plugin.setChunk(b.data(), static_cast<std::int32_t>(b.size()), true);
        EXPECT_EQ(plugin.getParameter(kMix2), 0.0f);
    }
    Bytes future = blob;
    putInt(future, 4, 1);  // a version above ours loads nothing
    TestPlugin plugin;
    plugin.setChunk(future.data(), static_cast<std::int32_t>(future.size()), true);
    EXPECT_EQ(plugin.getParameter(kMix2), 0.0f);
    EXPECT_EQ(plugin.set.getLastReadVersion(), 1);
}

// A MIDI program change arrives on the audio thread while the host saves the bank on its own
// thread. Every saved entry must still be one whole program: its own name and its own values.
TEST(BankChunk, ProgramChangesDuringABankSaveNeverMixPrograms) {
    RecordingHost host;
    TestPlugin plugin;
    Bytes bank = distinctBank();
    plugin.setChunk(bank.data(), static_cast<std::int32_t>(bank.size()), false);
    constexpr size_t kMix1Value = 32 + 8 + 32 + 8 + 12 * kMix1 + 8;  // within an entry

    std::atomic<bool> done{false};
    std::thread audio = programChangesUntil(plugin, done, 37);
    int mixed = 0;
    for (int round = 0; round < 200 && mixed == 0; ++round) {
        const Bytes saved = chunkOf(plugin, false);
        for (int i = 0; i < 128; ++i) {
            const std::uint8_t* entry = &saved[entryAt(i)];
            float mix;
            std::memcpy(&mix, entry + kMix1Value, 4);
            const std::string name(reinterpret_cast<const char*>(entry + 4));
            if (std::fabs(mix - 200.0f * static_cast<float>(i) / 127.0f) > 1e-3f ||
                name != "Bank " + std::to_string(i)) {
                ++mixed;
            }
        }
    }
    done = true;
    audio.join();
    EXPECT_EQ(mixed, 0);
}

// A host reads the current program and its name on its user-interface thread while MIDI
// program changes switch programs on the audio thread: every name read is a whole one.
// (Found by the validator under ThreadSanitizer: the live name was read unlocked while the
// program change rewrote it.)
TEST(ProgramNames, ReadsDuringMidiProgramChangesSeeWholeNames) {
    TestPlugin plugin;
    Bytes bank = distinctBank();
    plugin.setChunk(bank.data(), static_cast<std::int32_t>(bank.size()), false);
    std::atomic<bool> done{false};
    std::thread audio = programChangesUntil(plugin, done, 91);
    int torn = 0;
    for (int round = 0; round < 20000; ++round) {
        char text[256] = {};
        plugin.getProgramName(text);
        const std::int32_t current = plugin.getProgram();
        const std::string name(text);
        const bool whole = name.rfind("Bank ", 0) == 0 && name.size() > 5 && name.size() <= 8 &&
                           std::stoi(name.substr(5)) >= 0 && std::stoi(name.substr(5)) < 128;
        if (!whole || current < 0 || current >= 128) ++torn;
    }
    done = true;
    audio.join();
    EXPECT_EQ(torn, 0);
}

// The editor's word (its zoom) rides in a bank-chunk header word that older versions write as 0
// and never read: the chunk keeps its length and layout, an old chunk leaves the word alone, and
// a chunk carrying it loads its programs as before.
TEST(BankChunk, EditorWordTravelsInTheHeaderWithoutChangingTheLayout) {
    TestPlugin source;
    const Bytes plain = chunkOf(source, false);
    source.setEditorState(200);
    const Bytes kept = chunkOf(source, false);
    ASSERT_EQ(kept.size(), plain.size());
    int differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += plain[i] != kept[i];
    EXPECT_EQ(differing, 1) << "only the header word's low byte";
    EXPECT_EQ(kept[8], 200);
    TestPlugin reader;
    reader.setEditorState(150);
    reader.setChunk(const_cast<std::uint8_t*>(plain.data()), static_cast<std::int32_t>(plain.size()), false);
    EXPECT_EQ(reader.getEditorState(), 150) << "a chunk without the word changed the editor's";
    reader.setChunk(const_cast<std::uint8_t*>(kept.data()), static_cast<std::int32_t>(kept.size()), false);
    EXPECT_EQ(reader.getEditorState(), 200);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(nameAt(reader, i), nameAt(source, i));
}

// Saved sessions and the factory bank carry these identifiers: the bank chunk starts with the
// bank's, and both stay the texts that files already hold.
TEST(BankChunk, StartsWithTheIdentifierSavedFilesHold) {
    EXPECT_STREQ(SynthParameterSet::kBankMagic, "RZB");
    EXPECT_STREQ(SynthParameterSet::kProgramMagic, "RZP");
    TestPlugin plugin;
    const Bytes bank = chunkOf(plugin, false);
    ASSERT_GE(bank.size(), 4u);
    EXPECT_EQ(std::memcmp(bank.data(), "RZB", 4), 0);
}
