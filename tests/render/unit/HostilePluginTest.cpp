// tests/render/unit/HostilePluginTest.cpp: the host against a plug-in that lies about its counts
// and chunks or puts out NaN, and the render loop's event placement and tail, frame by frame.
#ifdef QV_HOSTILE_PLUGIN

#include "tests/render/unit/fixture/HostilePluginConfig.h"
#include "host/PluginHost.h"
#include "tools/render/PresetFiles.h"
#include "tools/render/RenderError.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// The plug-in's own settings; set before each PluginHost is made.
HostilePluginConfig& config() {
    // Loads the same library the host will load and never closes the handle, so it stays mapped
    // between hosts. A later dlopen of that path returns this same loaded copy, and the plug-in
    // sees the settings written here.
    static HostilePluginConfig* shared = [] {
        void* handle = dlopen(QV_HOSTILE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return static_cast<HostilePluginConfig*>(nullptr);
        auto get = reinterpret_cast<HostilePluginConfig* (*)()>(dlsym(handle, "hostilePluginConfig"));
        return get ? get() : nullptr;
    }();
    if (!shared) throw std::runtime_error("cannot reach the test plug-in");
    *shared = HostilePluginConfig{};
    return *shared;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Each case sets one impossible count (1 << 20 is 1048576), and building a PluginHost over it must
// throw RenderError.
TEST(HostilePlugin, ImpossibleCountsAreRefusedAtLoad) {
    const struct {
        const char* name;
        std::int32_t params, inputs, outputs;
    } cases[] = {
        {"negative parameter count", -1, 2, 2},
        {"negative output count", 2, 2, -2},
        {"huge output count", 2, 2, 1 << 20},
        {"huge input count", 2, 1 << 20, 2},
    };
    for (const auto& c : cases) {
        HostilePluginConfig& plugin = config();
        plugin.numParams = c.params;
        plugin.numInputs = c.inputs;
        plugin.numOutputs = c.outputs;
        EXPECT_THROW(PluginHost host(QV_HOSTILE_PLUGIN), RenderError) << c.name;
    }
}

TEST(HostilePlugin, UnusableChunksAreReportedAndNoFileIsLeft) {
    const std::string path = ::testing::TempDir() + "hostile-chunk.fxp";
    const struct {
        const char* name;
        bool null;
        std::int64_t size;
    } cases[] = {
        {"null pointer", true, 4},
        {"negative size", false, -4},
        // More than a preset file's 32-bit size field can describe: never copied.
        {"size beyond the file format", false, std::int64_t{1} << 32},
    };
    for (const auto& c : cases) {
        HostilePluginConfig& plugin = config();
        plugin.chunkIsNull = c.null;
        plugin.chunkSize = c.size;
        PluginHost host(QV_HOSTILE_PLUGIN);
        // Removes whatever an earlier case left, so the checks below see only this case's output.
        std::remove(path.c_str());
        // Saving must throw, and leave neither the target nor the temporary .part file behind.
        EXPECT_THROW(presetfiles::save(host, path, false), RenderError) << c.name;
        EXPECT_FALSE(exists(path)) << c.name;
        EXPECT_FALSE(exists(path + ".part")) << c.name;
    }
    // Calling config() alone restores the default settings.
    config();  // a sound chunk still saves
    PluginHost host(QV_HOSTILE_PLUGIN);
    presetfiles::save(host, path, false);
    EXPECT_TRUE(exists(path));
    std::remove(path.c_str());
}

// At 1000 Hz a second is 1000 frames, so every expected frame below is the time in ms.
TEST(HostilePlugin, EventsArriveAtTheirFramesWhateverTheBlocksAndDelay) {
    MidiSong song;
    // 0.063 and 0.064 s sit at frames 63 and 64, the last frame of the first 64-frame block and
    // the first frame of the next. The two events at 0.064 must keep their file order.
    const std::pair<double, std::uint8_t> notes[] = {{0.0, 0x90},   {0.063, 0x80}, {0.064, 0x90},
                                                     {0.064, 0x80}, {0.5, 0x90},   {0.777, 0x80}};
    for (const auto& n : notes) song.events.push_back({n.first, {n.second, 60, 100}});
    song.endSeconds = 0.9;
    // Every combination of fixed or seeded random block sizes and 0 or 37 frames of plug-in delay
    // must deliver the same frames: the delay must not shift what the plug-in receives.
    for (const bool random : {false, true}) {
        for (const int delay : {0, 37}) {
            HostilePluginConfig& plugin = config();
            plugin.initialDelay = delay;
            PluginHost host(QV_HOSTILE_PLUGIN);
            RenderSettings settings;
            settings.sampleRate = 1000.0;
            settings.blockSize = 64;
            settings.randomBlocks = random;
            settings.seed = 7;
            Renderer renderer(host, settings);
            host.resume();
            // The sink discards the audio; only the events the plug-in recorded are checked.
            renderer.render(song, nullptr, [](const float*, std::int64_t) {});
            const std::pair<std::int64_t, int> expected[] = {{0, 0x90},  {63, 0x80},  {64, 0x90},
                                                             {64, 0x80}, {500, 0x90}, {777, 0x80}};
            // Each recorded event pairs a frame with a status byte.
            ASSERT_EQ(plugin.events.size(), std::size(expected)) << random << " " << delay;
            for (std::size_t i = 0; i < std::size(expected); ++i)
                EXPECT_EQ(plugin.events[i], expected[i]) << "event " << i << " random " << random << " delay " << delay;
        }
    }
}

TEST(HostilePlugin, TailEndsAndNonFiniteOutputBecomesSilence) {
    MidiSong song;
    song.events.push_back({0.0, {0x90, 60, 100}});
    song.events.push_back({0.5, {0x80, 60, 0}});
    // The song ends at frame 900, and tailSeconds allows up to 1000 more frames.
    song.endSeconds = 0.9;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float output;
        std::int64_t frames;
        double peak;
    } cases[] = {
        {"silence stops 0.2 s after the end", 0.0f, 900 + 200, 0.0},
        {"a steady tone plays the whole 1 s tail", 0.5f, 900 + 1000, 0.5},
        {"NaN plays the whole tail as silence", nan, 900 + 1000, 0.0},
        {"infinity plays the whole tail as silence", std::numeric_limits<float>::infinity(), 900 + 1000, 0.0},
    };
    for (const auto& c : cases) {
        HostilePluginConfig& plugin = config();
        plugin.output = c.output;
        plugin.initialDelay = 5;
        PluginHost host(QV_HOSTILE_PLUGIN);
        RenderSettings settings;
        settings.sampleRate = 1000.0;
        settings.blockSize = 100;
        settings.tailSeconds = 1.0;
        Renderer renderer(host, settings);
        host.resume();
        bool finite = true;
        const RenderResult result = renderer.render(song, nullptr, [&](const float* data, std::int64_t frames) {
            // Data is interleaved stereo, so a block of n frames holds 2n floats, and both
            // channels are checked.
            for (std::int64_t i = 0; i < frames * 2; ++i) finite = finite && std::isfinite(data[i]);
        });
        EXPECT_EQ(result.frames, c.frames) << c.name;
        EXPECT_TRUE(finite) << c.name;
        ASSERT_EQ(result.peak.size(), 2u);
        // peak[0] is the left channel's peak.
        EXPECT_DOUBLE_EQ(result.peak[0], c.peak) << c.name;
    }
}

// A tail cut at its longest fades over its last 20 ms, counted in output frames: the same with
// the plug-in's delay dropped from the front and with blocks of any size.
TEST(HostilePlugin, ATailCutAtItsLongestFadesOverItsLastFrames) {
    MidiSong song;
    song.events.push_back({0.0, {0x90, 60, 100}});
    song.events.push_back({0.5, {0x80, 60, 0}});
    song.endSeconds = 0.9;
    for (const bool random : {false, true}) {
        HostilePluginConfig& plugin = config();
        plugin.output = 0.5f;
        plugin.initialDelay = 37;
        PluginHost host(QV_HOSTILE_PLUGIN);
        RenderSettings settings;
        // 20 ms at 1000 Hz is 20 frames. The output is 900 + 1000 = 1900 frames after the 37
        // frames of delay are dropped from the front.
        settings.sampleRate = 1000.0;  // 20 frames of fade
        settings.blockSize = 64;
        settings.randomBlocks = random;
        settings.seed = 3;
        settings.tailSeconds = 1.0;
        Renderer renderer(host, settings);
        host.resume();
        std::vector<float> left;
        renderer.render(song, nullptr, [&](const float* data, std::int64_t frames) {
            // Even indices of the interleaved data are the left channel.
            for (std::int64_t i = 0; i < frames; ++i) left.push_back(data[2 * i]);
        });
        ASSERT_EQ(left.size(), 1900u) << "random " << random;
        EXPECT_FLOAT_EQ(left[1879], 0.5f) << "random " << random;
        // Frame 1900 - r holds 0.5 × r / 20. Frame 1880 (r = 20) is still 0.5 and frame 1899 (r =
        // 1) is 0.025, so the fade never reaches zero inside the file.
        for (int remaining = 20; remaining >= 1; --remaining)
            EXPECT_FLOAT_EQ(left[1900 - remaining], 0.5f * static_cast<float>(remaining) / 20.0f)
                << remaining << " frames before the end, random " << random;
    }
}

}  // namespace

#endif  // QV_HOSTILE_PLUGIN
