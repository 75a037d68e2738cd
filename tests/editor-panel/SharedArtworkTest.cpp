// tests/editor-panel/SharedArtworkTest.cpp: panels of several instances show one decoded copy
// of the artwork, which goes away with the last panel; shared pictures are never drawn on.
#include "gui/SharedArtwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"
#include "gui/Drawing.h"
#include "tests/editor-panel/PanelFixture.h"

namespace {

using panel_test::openShippedArchive;

// One instance's editor side: its parameters and its panel over a fake window.
struct Instance {
    // No audio effect behind it: only the editor side of an instance is needed to see which
    // artwork its panel holds.
    SynthParameterSet parameters{nullptr};
    FakeHostWindow* window = new FakeHostWindow();  // owned by the panel
    // Declared after the parameters, so it is built after them and destroyed before them;
    // constructing an Instance is what takes hold of the artwork, and destroying it releases those
    // holds.
    std::unique_ptr<SynthPanel> panel = std::make_unique<SynthPanel>(nullptr, parameters, window);

    // Scans every descriptor instead of looking one up, keeping the last match; null when the
    // factory built no descriptor for that index.
    const Bitmap* image(int index) const {
        const ControlDescriptor* d = nullptr;
        for (const auto& entry : panel->getFactory().getDescriptors())
            if (entry.first == index) d = &entry.second;
        return d ? d->image : nullptr;
    }
};

struct SharedArtworkFixture : testing::Test {
    void SetUp() override {
        openShippedArchive();
        // Every count below assumes no picture is still held by an earlier test.
        ASSERT_EQ(SharedArtwork::liveCount(), 0) << "artwork left over from an earlier test";
    }
    void TearDown() override { ResourceArchive::closeArchive(); }
};

TEST_F(SharedArtworkFixture, TwoPanelsHoldOneDecodeThatTheLastOneReleases) {
    // The decode count only grows across tests, so each check measures the difference from this
    // starting value.
    const int64_t before = SharedArtwork::decodeCount();
    auto first = std::make_unique<Instance>();
    const int64_t decodedForOne = SharedArtwork::decodeCount() - before;
    // Each distinct picture the controls name, the background and the hint font: once.
    std::set<std::string> names;
    for (const auto& entry : first->panel->getFactory().getDescriptors()) names.insert(entry.second.bitmapName);
    // The two extras are the background and the hint font; for example, 10 distinct control
    // pictures give 12 decodes.
    EXPECT_EQ(decodedForOne, static_cast<int64_t>(names.size()) + 2);
    EXPECT_EQ(SharedArtwork::liveCount(), decodedForOne);

    auto second = std::make_unique<Instance>();
    // A second panel only takes hold of the copies the first already decoded.
    EXPECT_EQ(SharedArtwork::decodeCount() - before, decodedForOne) << "the second panel decodes nothing";
    const std::vector<int> sample = {kF1Cutoff, kMix1, kWave1, kChorus, kTrigMode, kChord5};
    for (int index : sample) {
        SCOPED_TRACE(index);
        ASSERT_NE(first->image(index), nullptr);
        EXPECT_EQ(first->image(index), second->image(index));
        EXPECT_TRUE(first->image(index)->isShared());
    }
    // Two different knob parameters get the very same Bitmap object, not two equal ones.
    EXPECT_EQ(first->image(kTune1), first->image(kF2Vel)) << "every knob shows the same strip";

    // Both panels paint the same pixels from the one copy.
    first->parameters.refreshChanged();
    // Both parameter sets are at their defaults, so after this refresh both panels should paint
    // identical canvases.
    second->parameters.refreshChanged();
    first->window->paintAll();
    second->window->paintAll();
    EXPECT_TRUE(first->window->canvas == second->window->canvas);

    first.reset();
    EXPECT_EQ(SharedArtwork::liveCount(), decodedForOne) << "still held by the second panel";
    second.reset();
    EXPECT_EQ(SharedArtwork::liveCount(), 0) << "the last panel released every picture and font";

    // The next panel decodes afresh.
    Instance third;
    // After the last release, a third panel decodes every piece again, doubling the total since
    // the start.
    EXPECT_EQ(SharedArtwork::decodeCount() - before, 2 * decodedForOne);
}

TEST_F(SharedArtworkFixture, PanelsBuiltAndDestroyedOnSeveralThreadsShareAndReleaseCleanly) {
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    {
        // While this instance lives, the thread-built panels should only share its copies and
        // never decode their own.
        Instance keeper;  // one copy stays alive throughout, as a first instance's would
        const Bitmap* knob = keeper.image(kF1Cutoff);
        std::atomic<int> mismatches{0};
        for (int t = 0; t < kThreads; ++t) {
            // Captures by reference are valid because every thread is joined before this scope
            // ends.
            threads.emplace_back([&] {
                for (int round = 0; round < 3; ++round) {
                    Instance mine;
                    if (mine.image(kF1Cutoff) != knob) ++mismatches;
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(mismatches.load(), 0) << "every panel shows the keeper's strip";
    }
    EXPECT_EQ(SharedArtwork::liveCount(), 0);

    // With no keeper the last holder's release races the next request: each request still gets
    // a whole picture, and nothing outlives its holders.
    threads.clear();
    std::atomic<int> broken{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                // Each reference is dropped at the end of its round, so the live count can fall to
                // zero between requests; a height of 30 shows that the picture came back fully
                // decoded.
                CountedRef<Bitmap> strip = SharedArtwork::bitmap("slider");
                if (!strip || strip->height != 30 || !strip->isShared()) ++broken;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(SharedArtwork::liveCount(), 0);
}

TEST_F(SharedArtworkFixture, SharedPicturesAreReadOnlyAndACopyCanBeDrawnOn) {
    CountedRef<Bitmap> shared = SharedArtwork::bitmap("background");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.get(), SharedArtwork::bitmap("background").get());
    // A shared picture has pixel data but no drawing target, so the fill below must leave its
    // bytes as they were.
    EXPECT_EQ(shared->getPixels(), nullptr) << "no drawing target";
    const std::vector<uint8_t> original(shared->pixels.get(), shared->pixels.get() + shared->stride * shared->height);
    fillRect(*shared, Rect(0, 0, 10, 10), Colour(1, 2, 3));
    EXPECT_EQ(std::memcmp(original.data(), shared->pixels.get(), original.size()), 0);

    CountedRef<Bitmap> mine(shared->copy());
    EXPECT_FALSE(mine->isShared());
    EXPECT_EQ(std::memcmp(original.data(), mine->pixels.get(), original.size()), 0);
    fillRect(*mine, Rect(0, 0, 10, 10), Colour(1, 2, 3));
    // The first byte holds the colour's third component, 3.
    EXPECT_EQ(mine->pixels[0], 3) << "the copy takes the drawing";
    EXPECT_EQ(std::memcmp(original.data(), shared->pixels.get(), original.size()), 0)
        << "the shared picture is untouched";

    // Dropping both references releases the one shared decode, leaving nothing alive.
    mine = CountedRef<Bitmap>();
    shared = CountedRef<Bitmap>();
    EXPECT_EQ(SharedArtwork::liveCount(), 0);
}

TEST_F(SharedArtworkFixture, UnknownNamesAndAClosedArchiveGiveNothing) {
    const int64_t before = SharedArtwork::decodeCount();
    // Failed lookups decode nothing; the final check counts only the font's single decode.
    EXPECT_FALSE(SharedArtwork::bitmap("Knob")) << "names are case-sensitive";
    EXPECT_FALSE(SharedArtwork::bitmap(""));
    EXPECT_FALSE(SharedArtwork::font("knob")) << "a bitmap is no font";
    {
        CountedRef<BitmapFont> font = SharedArtwork::font("arial11");
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->isShared());
        // Closing the archive while a reference is held leaves the cached font in place for later
        // requests.
        ResourceArchive::closeArchive();
        EXPECT_EQ(SharedArtwork::font("arial11").get(), font.get())
            << "what is held stays usable after the archive closes";
    }
    // Once the last holder is gone and the archive is closed, nothing can be found or decoded
    // again.
    EXPECT_FALSE(SharedArtwork::font("arial11")) << "closed, and no one holds it any more";
    EXPECT_EQ(SharedArtwork::decodeCount() - before, 1);
    EXPECT_EQ(SharedArtwork::liveCount(), 0);
}

}  // namespace
