// tests/standalone/CommandLineTest.cpp: the options people type, and the mistakes they make.
#include <gtest/gtest.h>

#include <vector>

#include "standalone/CommandLine.h"
#include "standalone/SessionSettings.h"

namespace {

// The program name goes in front so the options start at argv[1], as on a real command line; args
// is taken by value, so the caller's list is left as it was.
bool parse(std::vector<const char*> args, StandaloneOptions& options, std::string& error) {
    args.insert(args.begin(), "quorvelan");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CommandLine, ReadsEveryOptionInBothSpellings) {
    StandaloneOptions o;
    std::string error;
    // Mixes separate and "=value" spellings and short and long names. --midi is given twice, and
    // both values are expected in order; the bare trailing argument is taken as the file.
    ASSERT_TRUE(parse(
        {"--driver", "alsa", "--device=hw:1", "-r", "44100", "--period=128", "--midi", "all", "-m", "a2j:Keystation",
         "--channel", "10", "--no-connect", "--program", "Brass Pad", "--headless", "--fresh", "song.fxb"},
        o, error))
        << error;
    EXPECT_EQ(o.driver, StandaloneOptions::Driver::Alsa);
    EXPECT_EQ(o.device, "hw:1");
    EXPECT_EQ(o.sampleRate, 44100);
    EXPECT_EQ(o.period, 128);
    ASSERT_TRUE(o.midiPorts);
    EXPECT_EQ(*o.midiPorts, (std::vector<std::string>{"all", "a2j:Keystation"}));
    EXPECT_EQ(o.channel, 10);
    EXPECT_EQ(o.autoConnect, false);
    EXPECT_EQ(o.program, "Brass Pad");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fresh);
    EXPECT_EQ(o.file, "song.fxb");

    // "--" ends option reading, so an argument that starts with dashes is still taken as the file
    // name.
    ASSERT_TRUE(parse({"--channel=omni", "--", "--odd-name.fxp"}, o, error));
    // The word omni is stored as channel 0.
    EXPECT_EQ(o.channel, 0);
    EXPECT_EQ(o.file, "--odd-name.fxp");
    EXPECT_FALSE(o.autoConnect) << "unset: the session decides";
}

TEST(CommandLine, MistakesNameTheArgument) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    };
    // Each case pairs a bad command line with text its one-line error must contain: the rejected
    // value, the option's name, or a phrase such as "needs a value" when a value is missing or not
    // allowed.
    const Case cases[] = {
        {{"--driver", "pulse"}, "pulse"},   {{"--rate", "12"}, "--rate"},     {{"--rate", "48k"}, "48k"},
        {{"--period", "0"}, "--period"},    {{"--channel", "17"}, "17"},      {{"--channel"}, "needs a value"},
        {{"--frobnicate"}, "--frobnicate"}, {{"--headless=yes"}, "no value"}, {{"a.fxp", "b.fxb"}, "b.fxb"},
        {{"--program="}, "--program"},
    };
    for (const Case& c : cases) {
        StandaloneOptions o;
        std::string error;
        // Only the case's first argument is logged, to tell which case failed.
        EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(SessionSettings, TextRoundTripsAndOptionsOverrideIt) {
    SessionSettings saved;
    saved.driver = StandaloneOptions::Driver::Jack;
    saved.jackServer = "studio";
    saved.alsaDevice = "hw:2";
    saved.midiPorts = {"a2j:Keys", "system:midi_capture_2"};
    saved.channel = 5;
    saved.autoConnect = false;
    saved.outputConnections = {"system:playback_3", "system:playback_4"};
    saved.octave = 2;
    saved.velocity = 84;
    SessionSettings read;
    // fromText returns how many lines it skipped, 0 here; comparing the two toText results checks
    // that every field set above survives the trip.
    EXPECT_EQ(read.fromText(saved.toText()), 0);
    EXPECT_EQ(read.toText(), saved.toText());

    StandaloneOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--channel", "omni", "--midi", "all"}, options, error));
    const auto noServer = [](const std::string&) { return false; };
    // apply lays the parsed options over the read settings. Its second argument says whether a
    // JACK server of a given name is running, and noServer always says no.
    read.apply(options, noServer);
    EXPECT_EQ(read.channel, 0);
    EXPECT_EQ(read.midiPorts, std::vector<std::string>{"all"});
    EXPECT_EQ(read.jackServer, "studio") << "not given: kept";

    // --device goes to the driver it is for: one driver's device never becomes the other's.
    struct Case {
        std::vector<const char*> args;
        bool serverRunning;
        const char* alsa;
        const char* jack;
    };
    // Every case starts from alsaDevice "hw:2" and jackServer "studio", so the expected pair shows
    // which of the two --device replaced. With no --driver, "live" goes to JACK when a server of
    // that name runs, and "hw:1" goes to ALSA when none does.
    const Case cases[] = {
        {{"--driver", "alsa", "--device", "hw:1"}, true, "hw:1", "studio"},
        {{"--driver", "jack", "--device", "live"}, false, "hw:2", "live"},
        {{"--device", "live"}, true, "hw:2", "live"},  // auto: a server of that name runs
        {{"--device", "hw:1"}, false, "hw:1", "studio"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of saved, with the driver reset to Auto, so only the
        // case's own --driver picks the target.
        SessionSettings settings = saved;
        settings.driver = StandaloneOptions::Driver::Auto;
        ASSERT_TRUE(parse(c.args, options, error));
        settings.apply(options, [&](const std::string&) { return c.serverRunning; });
        EXPECT_EQ(settings.alsaDevice, c.alsa) << c.args.back();
        EXPECT_EQ(settings.jackServer, c.jack) << c.args.back();
    }
}

TEST(SessionSettings, BadLinesAreSkippedAndCounted) {
    SessionSettings settings;
    // "zoom" is what older versions kept here: a file of theirs is not damaged.
    const int skipped = settings.fromText("rate = fast\nchannel = 40\n???\nfuture-key = 1\nzoom = 150\nperiod = 512\n");
    // Three lines count as skipped. The rejected rate and channel keep their defaults, 48000 and
    // 0, and the valid period after them is still read.
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(settings.sampleRate, 48000);
    EXPECT_EQ(settings.channel, 0);
    EXPECT_EQ(settings.period, 512);
}

}  // namespace
