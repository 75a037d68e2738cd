// tests/render/DemoSongTest.cpp: the generated demo song is a valid MIDI file of the promised
// shape, and every bar of it sounds through our plug-in.
#include "RenderTestSupport.h"
#include "tools/render/MidiFileReader.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#ifdef QV_DEMO_SONG

namespace {

using namespace rendertest;

// Reads the song named by QV_DEMO_SONG, requiring an end time strictly between 30 and 40 seconds
// before the events are inspected.
TEST(DemoSong, SwitchesProgramsAndPlaysChordsWithinFortySeconds) {
    MidiSong song;
    std::string error;
    ASSERT_TRUE(MidiFileReader::readFile(QV_DEMO_SONG, song, error)) << error;
    EXPECT_GT(song.endSeconds, 30.0);
    EXPECT_LT(song.endSeconds, 40.0);
    std::vector<int> programs;
    // Note-ons are counted per exact time in seconds, so notes join one chord only when their
    // times compare equal as doubles.
    std::map<double, int> noteOnsAt;
    for (const TimedMidiEvent& e : song.events) {
        // Only the exact status bytes 0xC0 and 0x90 match, so only channel-one program changes and
        // note-ons are seen; note-ons of velocity zero are skipped because MIDI treats them as
        // note-offs.
        if (e.bytes[0] == 0xC0) programs.push_back(e.bytes[1]);
        if (e.bytes[0] == 0x90 && e.bytes[2] > 0) ++noteOnsAt[e.seconds];
    }
    // Pad, brass, bass, lead, pad: the factory bank's "Warm Pad", "Brass Section", "Square Bass",
    // "Saw Lead".
    EXPECT_EQ(programs, (std::vector<int>{46, 70, 8, 29, 46}));
    int chords = 0;
    // An instant counts as a chord when at least three notes start there: times with 3, 1 and 4
    // note-ons give 1 + 0 + 1 = 2.
    for (const auto& entry : noteOnsAt) chords += entry.second >= 3;
    EXPECT_GT(chords, 10);
}

#ifdef QV_QUORVELAN_PLUGIN
// Renders the whole song through the plug-in to a float WAV, which must have two channels.
TEST(DemoSong, EveryBarSounds) {
    const std::string dir = scratchDir();
    const ToolRun run =
        runRenderer(dir, {"-p", QV_QUORVELAN_PLUGIN, QV_DEMO_SONG, "--format", "float", "-o", "demo.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto audio = readAudio(dir + "/demo.wav");
    ASSERT_EQ(audio.size(), 2u);
    // 44100 frames per second times 2.4 s gives 105840 frames.
    const std::size_t bar = 105840;  // 2.4 s at 100 BPM
    // Steps through bars 1 to 14; the loop stops once start reaches 14 * bar. Only the left
    // channel is measured.
    for (std::size_t start = 0; start + bar <= 14 * bar; start += bar) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + bar; ++i) sum += static_cast<double>(audio[0][i]) * audio[0][i];
        // Mean square in dB; adding 1e-30 keeps the logarithm finite, so a silent bar gives about
        // -300 dB and fails with its 1-based number.
        EXPECT_GT(10.0 * std::log10(sum / bar + 1e-30), -35.0) << "bar " << start / bar + 1;
    }
}

// Power in sixth-octave bands whose upper edges run from 16 kHz down to 44 Hz: Hann-windowed
// 16384-point frames (2.7 Hz bins), half overlapping, both channels.
constexpr double kTopHz = 16000.0;

std::vector<double> bandPowers(const std::vector<std::vector<float>>& audio, double rateHz) {
    constexpr int kSize = 16384;
    std::vector<double> frame(kSize);
    std::vector<std::complex<double>> bins(kSize / 2 + 1);
    // FFTW_ESTIMATE plans without writing into frame, and std::complex<double> shares
    // fftw_complex's layout. The plan stays bound to these two buffers, so each frame is copied
    // into frame before every execute.
    fftw_plan plan =
        fftw_plan_dft_r2c_1d(kSize, frame.data(), reinterpret_cast<fftw_complex*>(bins.data()), FFTW_ESTIMATE);
    std::vector<double> power(kSize / 2 + 1, 0.0);
    for (const std::vector<float>& channel : audio) {
        // Frames advance by half their size; a tail shorter than 16384 samples is dropped, and a
        // channel shorter than one frame adds nothing.
        for (std::size_t start = 0; start + kSize <= channel.size(); start += kSize / 2) {
            for (int i = 0; i < kSize; ++i)
                frame[static_cast<std::size_t>(i)] =
                    channel[start + static_cast<std::size_t>(i)] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / kSize));
            fftw_execute(plan);
            // Power is summed across all frames and both channels without normalising, so the
            // values are compared as ratios between renders of equal length.
            for (std::size_t k = 0; k < bins.size(); ++k) power[k] += std::norm(bins[k]);
        }
    }
    fftw_destroy_plan(plan);
    std::vector<double> bands;
    const double binHz = rateHz / kSize;
    for (int band = 0; band <= 51; ++band) {
        // For band 0, high is 16000 Hz and low is 16000 / 2^(1/6), about 14254 Hz; band 6 ends at
        // 8000 Hz.
        const double high = kTopHz / std::pow(2.0, band / 6.0);
        const double low = high / std::pow(2.0, 1.0 / 6.0);
        double sum = 0.0;
        for (std::size_t k = 0; k < power.size(); ++k) {
            const double hz = static_cast<double>(k) * binHz;
            // The half-open range puts a bin lying on a shared edge into exactly one band.
            if (hz >= low && hz < high) sum += power[k];
        }
        bands.push_back(sum);
    }
    return bands;
}

// The offline path is the live sound without its aliasing: the same spectrum below 16 kHz.
TEST(DemoSong, HighAndLiveQualityHaveTheSameSpectrumBelow16kHz) {
    const std::string dir = scratchDir();
    const ToolRun high =
        runRenderer(dir, {"-p", QV_QUORVELAN_PLUGIN, QV_DEMO_SONG, "--format", "float", "-o", "high.wav"});
    const ToolRun live = runRenderer(
        dir, {"-p", QV_QUORVELAN_PLUGIN, QV_DEMO_SONG, "--format", "float", "--quality", "live", "-o", "live.wav"});
    ASSERT_EQ(high.exitCode, 0) << high.err;
    ASSERT_EQ(live.exitCode, 0) << live.err;
    // The renderer must report on stdout the quality it used for each run.
    EXPECT_NE(high.out.find("quality high"), std::string::npos) << high.out;
    EXPECT_NE(live.out.find("quality live"), std::string::npos) << live.out;
    const auto highAudio = readAudio(dir + "/high.wav");
    const auto liveAudio = readAudio(dir + "/live.wav");
    ASSERT_EQ(highAudio.size(), 2u);
    ASSERT_EQ(liveAudio.size(), 2u);
    const std::vector<double> a = bandPowers(highAudio, 44100.0), b = bandPowers(liveAudio, 44100.0);
    double worst = 0.0;
    for (std::size_t band = 0; band < a.size(); ++band) {
        SCOPED_TRACE("band ending at " + std::to_string(kTopHz / std::pow(2.0, static_cast<double>(band) / 6.0)) +
                     " Hz");
        // A band with no power in the live render stops the test here, before the log ratio
        // divides by it.
        ASSERT_GT(b[band], 0.0);
        const double db = 10.0 * std::log10(a[band] / b[band]);
        // 0.5 dB allows a power ratio between about 0.89 and 1.12 in each band.
        EXPECT_NEAR(db, 0.0, 0.5);
        worst = std::max(worst, std::fabs(db));
    }
    // Records the largest absolute band difference as a test property in the gtest report.
    RecordProperty("worst_band_difference_db", std::to_string(worst));
}
#endif

}  // namespace

#endif  // QV_DEMO_SONG
