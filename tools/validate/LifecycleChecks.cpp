// tools/validate/LifecycleChecks.cpp
#include "tools/validate/LifecycleChecks.h"

#include "tools/validate/CheckRunner.h"
#include "tools/validate/Rig.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kInstances = 64;

// A short phrase: chord, hold, release. Same for every instance it is played on.
void phrase(Rig& rig, int frames) {
    rig.chord(0, {48, 60, 64, 67});
    for (int i = 0; i < 20; ++i) rig.block(frames);
    rig.allNotesOff();
    for (int i = 0; i < 10; ++i) rig.block(frames);
}

std::string lifecycleOrders(const ValidateOptions& o) {
    int orders = 0;
    {  // open, rate, block size, resume, process, suspend, change rate, resume, process, close
        checkStep("order 1");
        Rig rig(o.plugin, 44100.0, 512, false);
        rig.host().resume();
        phrase(rig, 512);
        rig.host().suspend();
        rig.host().setSampleRate(48000.0);
        rig.host().resume();
        phrase(rig, 512);
        rig.host().suspend();
        ++orders;
    }
    {  // open and close without ever resuming
        checkStep("order 2");
        Rig rig(o.plugin, 44100.0, 512, false);
        ++orders;
    }
    {  // closed while still resumed (the host suspends on its way out)
        checkStep("order 3");
        Rig rig(o.plugin, 44100.0, 256, true);
        phrase(rig, 256);
        ++orders;
    }
    {  // suspend and resume repeated, block size changed while suspended, rate and size together
        checkStep("order 4");
        Rig rig(o.plugin, 44100.0, 512, true);
        for (int i = 0; i < 3; ++i) {
            rig.host().suspend();
            rig.host().setBlockSize(128 << i);
            rig.host().resume();
            phrase(rig, 128 << i);
        }
        rig.host().suspend();
        rig.dispatch(vst::kEffSetBlockSizeAndSampleRate, 0, 1024, nullptr, 96000.0f);
        rig.host().resume();
        phrase(rig, 1024);
        ++orders;
    }
    {  // a rate change with no resume before closing
        checkStep("order 5");
        Rig rig(o.plugin, 44100.0, 512, true);
        phrase(rig, 512);
        rig.host().suspend();
        rig.host().setSampleRate(22050.0);
        ++orders;
    }
    return std::to_string(orders) + " orders of open, rate, block size, resume, process, suspend and close";
}

std::string manyInstances(const ValidateOptions& o) {
    std::vector<std::unique_ptr<Rig>> rigs;
    for (int i = 0; i < kInstances; ++i) {
        rigs.push_back(std::make_unique<Rig>(o.plugin, 44100.0, 256));
        rigs.back()->chord(0, {60 + i % 12});
        rigs.back()->block(256);
    }
    // Close every other one, open them again, then close all in reverse order.
    for (int i = 0; i < kInstances; i += 2) rigs[static_cast<size_t>(i)].reset();
    for (int i = 0; i < kInstances; i += 2) {
        rigs[static_cast<size_t>(i)] = std::make_unique<Rig>(o.plugin, 48000.0, 256);
        rigs[static_cast<size_t>(i)]->block(256);
    }
    for (auto& r : rigs) r->block(256);
    while (!rigs.empty()) rigs.pop_back();
    return std::to_string(kInstances + kInstances / 2) + " instances created, rendered and destroyed (" +
           std::to_string(kInstances) + " alive at once)";
}

// Renders the same phrase on every instance of one thread, recording each.
void renderSide(std::vector<std::unique_ptr<Rig>>& side, int blocks, std::string& error) {
    try {
        for (int b = 0; b < blocks; ++b) {
            for (auto& rig : side) {
                if (b == 0) rig->chord(0, {48, 55, 60, 64, 67});
                if (b == blocks * 3 / 4) rig->allNotesOff();
                rig->block(256);
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
}

std::string parallelInstances(const ValidateOptions& o) {
    // 40 blocks of 256 frames per second asked for: 8 s gives 320 blocks (1.9 s of audio).
    const int blocks = std::max(40, static_cast<int>(o.secondsPerCheck * 40.0));
    std::vector<std::unique_ptr<Rig>> sides[2];
    std::string errors[2];
    // Each thread creates its own instances, at the same time as the other: tables shared
    // between instances must be built safely whichever thread comes first.
    auto side = [&](int s) {
        try {
            for (int i = s; i < o.parallelInstances; i += 2) {
                sides[s].push_back(std::make_unique<Rig>(o.plugin, 44100.0, 256));
                sides[s].back()->record(true);
            }
        } catch (const std::exception& e) {
            errors[s] = e.what();
            return;
        }
        renderSide(sides[s], blocks, errors[s]);
    };
    std::thread second(side, 1);
    side(0);
    second.join();
    for (const auto& e : errors) {
        if (!e.empty()) throw CheckFailure("while rendering on two threads: " + e);
    }
    // Instances that heard the same notes: compare with one rendered alone afterwards. A
    // plug-in whose own randomness differs per instance is compared only by the check above.
    Rig alone(o.plugin, 44100.0, 256);
    alone.record(true);
    Rig again(o.plugin, 44100.0, 256);
    again.record(true);
    for (int b = 0; b < blocks; ++b) {
        if (b == 0) {
            alone.chord(0, {48, 55, 60, 64, 67});
            again.chord(0, {48, 55, 60, 64, 67});
        }
        if (b == blocks * 3 / 4) {
            alone.allNotesOff();
            again.allNotesOff();
        }
        alone.block(256);
        again.block(256);
    }
    const bool deterministic = alone.recorded() == again.recorded();
    int differing = 0;
    if (deterministic) {
        for (auto& side : sides) {
            for (auto& rig : side) differing += rig->recorded() != alone.recorded() ? 1 : 0;
        }
        if (differing > 0) {
            throw CheckFailure(std::to_string(differing) + " of " + std::to_string(o.parallelInstances) +
                               " instances rendered on two threads differ from the same phrase rendered alone");
        }
    }
    return std::to_string(o.parallelInstances) + " instances on 2 threads, " + std::to_string(blocks) + " blocks each" +
           (deterministic ? ", all identical to a lone render" : ", plug-in not deterministic: outputs checked only");
}

}  // namespace

void LifecycleChecks::addTo(CheckRunner& runner) {
    runner.add("lifecycle.orders", lifecycleOrders);
    runner.add("lifecycle.instances", manyInstances);
    runner.add("lifecycle.parallel", parallelInstances);
}
