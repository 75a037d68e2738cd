// tests/standalone-jack/StandaloneJackTest.cpp: quorvelan --headless on a dummy JACK server:
// notes from our client come out at their pitch and as the renderer plays them; sessions bring
// back the sound, the program and the channel; a damaged session is reported and kept.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "SignalAnalysis.h"
#include "StandaloneRig.h"
#include "tools/render/FxFile.h"

namespace {

using namespace standalonetest;

// Reads the whole file with libsndfile as interleaved floats and keeps only the first channel. An
// empty vector comes back when the file cannot be opened.
std::vector<float> readLeft(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<float> left;
    // Stepping by the channel count lands on the start of each frame, so for stereo it reads
    // indices 0, 2, 4 and so on.
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(info.channels)) left.push_back(frames[i]);
    return left;
}

// Runs the command through the shell. The raw status from std::system is returned, and the callers
// treat 0 as success.
int runCommand(const std::string& command) {
    return std::system(command.c_str());
}

// Each entry is start seconds, length seconds and note. kNotesText must describe the same four
// notes in the renderer's name@start+length form, or the comparison below compares different
// performances.
const std::vector<TimedNote> kNotes = {{0.1, 0.4, 57}, {0.6, 0.4, 64}, {1.1, 0.4, 69}, {1.6, 0.4, 76}};
const char* const kNotesText = "A3@0.1+0.4 E4@0.6+0.4 A4@1.1+0.4 E5@1.6+0.4";

void expectInTune(const std::vector<float>& audio, int rate, const std::vector<TimedNote>& notes) {
    for (const TimedNote& n : notes) {
        // Skips the first 0.1 s of each note. For the note at 0.1 s lasting 0.4 s at 48000 Hz,
        // this measures frames 9600 to 24000.
        const auto begin = static_cast<std::size_t>((n.startSeconds + 0.1) * rate);
        const auto end = static_cast<std::size_t>((n.startSeconds + n.lengthSeconds) * rate);
        const double hz = analysis::zeroCrossingFrequency(audio, begin, end, rate);
        const double off = analysis::cents(hz, analysis::noteHz(n.note));
        EXPECT_NEAR(off, 0.0, 1.0) << "note " << n.note << " played at " << hz << " Hz";
        std::printf("note %d: %.4f Hz, %+.4f cents\n", n.note, hz, off);
    }
}

// The parse result and error are not checked. Callers look at fields such as bank to tell whether
// a session was read.
FxPreset readSession(const std::string& home) {
    std::ifstream in(home + "/.config/quorvelan/session.fxb", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FxPreset preset;
    std::string error;
    FxFile::parse(bytes, preset, error);
    return preset;
}

// Each test gets its own scratch directory, holding a home for the program and a sine program file
// written there. TearDown deletes the whole directory.
class StandaloneJack : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir();
        ASSERT_FALSE(dir.empty());
        home = dir + "/home";
        sineFile = dir + "/sine.fxp";
        writeSineProgram(sineFile);
    }
    void TearDown() override { runCommand("rm -rf '" + dir + "'"); }

    std::string dir, home, sineFile;
};

TEST_F(StandaloneJack, PlaysNotesInTuneAndAsTheRendererDoes) {
    // Synchronous: every frame is recorded even when the machine is busy.
    JackServer server(256, true);
    ASSERT_TRUE(server.running()) << server.log();
    // The MIDI source must be connected before play(). Notes sent earlier would have no route to
    // the program.
    ProgramRun program(home, {"--headless", "--fresh", sineFile});
    ASSERT_TRUE(program.waitForPorts()) << program.errors();
    JackRig rig(kNotes, 2.3);
    std::string error;
    ASSERT_TRUE(rig.open(error)) << error;
    ASSERT_TRUE(rig.waitForMidiConnection()) << "the program did not connect to a new MIDI source\n"
                                             << program.errors();
    ASSERT_TRUE(rig.play()) << "the recording did not complete";
    EXPECT_EQ(program.stop(), 0) << program.errors();
    // The program must report that it quit, besides exiting with status 0.
    EXPECT_NE(program.errors().find("quit after"), std::string::npos) << program.errors();
    // The reference below is rendered at 48000 Hz, so the recording must be at that rate for a
    // frame-by-frame comparison.
    ASSERT_EQ(rig.sampleRate(), 48000);

    expectInTune(rig.left(), rig.sampleRate(), kNotes);
    // Pitch is measured on the left channel only. The right channel only has to carry sound.
    EXPECT_GT(analysis::peak(rig.right(), 0, rig.right().size()), 0.1);

    // The same notes, program, rate and block length through the plug-in in the renderer.
    const std::string reference = dir + "/reference.wav";
    // The renderer gets the same program, notes, rate and a block size equal to the server's
    // 256-frame period, with the live quality path and its delay kept. Float output keeps
    // quantisation out of the comparison.
    const std::string command = std::string(QV_RENDER_EXE) + " -q -p " + QV_PLUGIN_PATH + " --load " + sineFile +
                                " --notes '" + kNotesText + "' -r 48000 --block-size 256 --quality live --keep-delay" +
                                " --format float --tail 0.3 -o " + reference;
    ASSERT_EQ(runCommand(command), 0) << command;
    const std::vector<float> rendered = readLeft(reference);
    // The last note ends at 2.0 s, so more than 96000 compared frames means all four notes are
    // included.
    const std::size_t length = std::min(rendered.size(), rig.left().size());
    ASSERT_GT(length, static_cast<std::size_t>(2.0 * 48000));
    double worst = 0.0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double d = std::fabs(double(rendered[i]) - double(rig.left()[i]));
        if (d > worst) worst = d, worstAt = i;
    }
    EXPECT_LT(worst, 1e-5) << "the recording departs from the renderer's output by " << worst << " at frame "
                           << worstAt;
    std::printf("recording vs renderer over %zu frames: largest difference %g\n", length, worst);
}

TEST_F(StandaloneJack, NoXrunsAtA256FramePeriod) {
    // As a live server runs: realtime scheduling for the server and every client's process
    // thread (where this machine allows it), and a client that is late loses its cycle. What
    // is the program's is a cycle in which the server found it late; the dummy driver's own
    // late wake-ups (tens of microseconds on a virtual machine) reach every client as xruns
    // too, and are only reported. A client of ours that does a synthesizer's share of work runs
    // beside it: where that one is late as well, the machine dropped the period and the case
    // says so and skips.
    const bool realtime = JackServer::realtimeAvailable();
    JackServer server(256, false, 48000, "", realtime);
    ASSERT_TRUE(server.running()) << server.log();
    const char* kind = realtime ? "realtime" : "non-realtime";
    ProgramRun program(home, {"--headless", "--fresh", sineFile});
    ASSERT_TRUE(program.waitForPorts()) << program.errors();
    JackRig rig(kNotes, 2.3);
    std::string error;
    ASSERT_TRUE(rig.open(error)) << error;
    ASSERT_TRUE(rig.waitForMidiConnection());
    WorkingClient worker;
    ASSERT_TRUE(worker.active());
    // Records where the server log stands now, so only late cycles logged during this recording
    // are counted.
    const std::size_t from = server.log().size();
    ASSERT_TRUE(rig.play());
    // Late cycles are counted separately for each client name in the server log, one count for the
    // program and one for the working client.
    const std::size_t late = server.lateCycles("Quorvelan", from);
    const std::size_t workerLate = server.lateCycles("qvworker", from);
    const std::uint64_t xruns = rig.xrunsWhileRecording();
    EXPECT_EQ(program.stop(), 0);
    std::printf(
        "256-frame period, %s server: the program late in %zu cycles, a working client of ours in %zu; %llu "
        "xruns reported to clients\n",
        kind, late, workerLate, static_cast<unsigned long long>(xruns));
    // When both clients were late, the machine itself lost periods, and the program's count cannot
    // be told apart from that.
    if (late > 0 && workerLate > 0) {
        GTEST_SKIP() << "the program was late in " << late << " cycles and a working JACK client of ours beside it in "
                     << workerLate << " on the " << kind << " server: this machine dropped the 256-frame period, so "
                     << "the program's count says nothing";
    }
    EXPECT_EQ(late, 0u) << "the program missed cycles at a 256-frame period on a " << kind << " server "
                        << "that held it for a working client of ours";
}

TEST_F(StandaloneJack, SessionsBringBackTheSoundTheProgramAndTheChannel) {
    JackServer server(256);
    ASSERT_TRUE(server.running()) << server.log();
    {
        // Program 3 edited into a sine; listening on channel 5 only.
        ProgramRun first(home, {"--headless", "--program", "3", "--channel", "5", sineFile});
        ASSERT_TRUE(first.waitForPorts()) << first.errors();
        ASSERT_EQ(first.stop(), 0) << first.errors();
    }
    const FxPreset saved = readSession(home);
    ASSERT_TRUE(saved.bank) << "no session saved";
    // The option gave program 3 and the session stores 2, so the session's index counts from 0.
    EXPECT_EQ(saved.currentProgram, 2);
    EXPECT_NE(readText(home + "/.config/quorvelan/settings.conf").find("channel = 5"), std::string::npos);

    // A single A4 at 0.1 s for 0.5 s, in a recording of 0.8 s.
    const std::vector<TimedNote> note = {{0.1, 0.5, 69}};
    {
        // Our notes go out on channel 1: the restored channel filter keeps them out.
        ProgramRun second(home, {"--headless"});
        ASSERT_TRUE(second.waitForPorts()) << second.errors();
        JackRig rig(note, 0.8);
        std::string error;
        ASSERT_TRUE(rig.open(error)) << error;
        ASSERT_TRUE(rig.waitForMidiConnection());
        ASSERT_TRUE(rig.play());
        EXPECT_EQ(second.stop(), 0);
        // A peak below 1e-6 means the note produced no sound at all.
        EXPECT_LT(analysis::peak(rig.left(), 0, rig.left().size()), 1e-6) << "channel 1 got through a channel-5 filter";
    }
    {
        // --channel omni lifts the restored filter, so this run tests whether the saved sine sound
        // comes back, in tune as A4.
        ProgramRun third(home, {"--headless", "--channel", "omni"});
        ASSERT_TRUE(third.waitForPorts()) << third.errors();
        JackRig rig(note, 0.8);
        std::string error;
        ASSERT_TRUE(rig.open(error)) << error;
        ASSERT_TRUE(rig.waitForMidiConnection());
        ASSERT_TRUE(rig.play());
        EXPECT_EQ(third.stop(), 0);
        expectInTune(rig.left(), rig.sampleRate(), note);
        EXPECT_GT(analysis::peak(rig.left(), 0, rig.left().size()), 0.1) << "the edited sound did not come back";
    }
    // Neither later run may change the saved program.
    EXPECT_EQ(readSession(home).currentProgram, 2);
}

TEST_F(StandaloneJack, ADamagedSessionIsReportedKeptAndTheFactoryBankPlays) {
    JackServer server(256);
    ASSERT_TRUE(server.running()) << server.log();
    const std::string folder = home + "/.config/quorvelan";
    ASSERT_EQ(runCommand("mkdir -p '" + folder + "'"), 0);
    static const char raw[] = "CcnK\x00\x00\x00\x10 this is not a bank";
    // The explicit length keeps the embedded zero bytes and drops only the final terminator, which
    // a plain C-string constructor would cut at the first zero.
    const std::string damaged(raw, sizeof raw - 1);
    // The temporary stream is closed at the end of this statement, before the program starts.
    std::ofstream(folder + "/session.fxb", std::ios::binary) << damaged;

    ProgramRun program(home, {"--headless"});
    ASSERT_TRUE(program.waitForPorts()) << program.errors();
    EXPECT_EQ(readText(folder + "/session.fxb"), damaged) << "the file changed at start";
    JackRig rig({{0.1, 0.5, 60}}, 0.8);
    std::string error;
    ASSERT_TRUE(rig.open(error)) << error;
    ASSERT_TRUE(rig.waitForMidiConnection());
    ASSERT_TRUE(rig.play());
    EXPECT_EQ(program.stop(), 0);
    EXPECT_GT(analysis::peak(rig.left(), 0, rig.left().size()), 0.01) << "the factory bank did not play";

    const std::string errors = program.errors();
    std::istringstream lines(errors);
    int mentions = 0;
    // Exactly one error line may mention the session file, and it must say the factory bank is
    // used.
    for (std::string line; std::getline(lines, line);)
        if (line.find("session.fxb") != std::string::npos) {
            ++mentions;
            EXPECT_NE(line.find("factory bank"), std::string::npos) << line;
        }
    EXPECT_EQ(mentions, 1) << errors;
    // The damaged bytes are kept under a new name, and a fresh session is written in the old
    // place.
    EXPECT_EQ(readText(folder + "/session.fxb.damaged"), damaged);
    EXPECT_TRUE(readSession(home).bank) << "the new session was not saved";
}

TEST_F(StandaloneJack, ASessionOutlivesItsServerAndPlaysOnTheNextOneAtItsRate) {
    auto server = std::make_unique<JackServer>(256, true, 48000);
    ASSERT_TRUE(server->running()) << server->log();
    // The replacement server takes this name, so the program can find it again.
    const std::string name = server->name();
    ProgramRun program(home, {"--headless", "--fresh", sineFile});
    ASSERT_TRUE(program.waitForPorts()) << program.errors();
    server.reset();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(program.exited()) << "the program quit with its server\n" << program.errors();
    // The new server runs at a different rate and period (44100 Hz, 512 frames) from the first.
    server = std::make_unique<JackServer>(512, true, 44100, name);
    ASSERT_TRUE(server->running()) << server->log();
    // Reconnecting may take a while, so this waits up to 20 s instead of the default.
    ASSERT_TRUE(program.waitForPorts(20.0)) << program.errors();
    JackRig rig({{0.1, 0.5, 69}}, 0.8);
    std::string error;
    ASSERT_TRUE(rig.open(error)) << error;
    ASSERT_TRUE(rig.waitForMidiConnection());
    ASSERT_TRUE(rig.play());
    EXPECT_EQ(program.stop(), 0);
    ASSERT_EQ(rig.sampleRate(), 44100);
    // Still the sine loaded before the server went: the sound was kept, and tuned to the new rate.
    expectInTune(rig.left(), rig.sampleRate(), {{0.1, 0.5, 69}});
    const std::string errors = program.errors();
    EXPECT_NE(errors.find("the JACK server has gone away"), std::string::npos) << errors;
    EXPECT_NE(errors.find("reconnected to the JACK server: JACK 44100 Hz, 512 frames"), std::string::npos) << errors;
}

TEST(StandaloneAlsa, PlaysThroughTheSequencerWhereTheMachineHasOne) {
    // Machines without the sequencer device skip this test instead of failing it.
    if (!fileExists("/dev/snd/seq")) {
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing, as in many containers): "
                        "the ALSA test is skipped; the JACK tests still run";
    }
    const std::string dir = scratchDir();
    // The null device lets the program run without sound hardware. After two seconds it must still
    // be running and must report the ALSA device and its MIDI source.
    ProgramRun program(dir + "/home", {"--headless", "--fresh", "--driver", "alsa", "--device", "null"});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(program.exited()) << program.errors();
    EXPECT_EQ(program.stop(), 0);
    EXPECT_NE(program.errors().find("ALSA 'null'"), std::string::npos) << program.errors();
    EXPECT_NE(program.errors().find("MIDI from"), std::string::npos) << program.errors();
    // This test does not use the fixture, so it removes its own scratch directory.
    runCommand("rm -rf '" + dir + "'");
}

}  // namespace
