// dsp/Routing.h: the five orders (the Routing parameter) in which a voice applies its filters
// A and B and its shaper to the mixed signal.
#pragma once

#include <cstdint>

#include "dsp/VectorUnit.h"

class LadderFilter;
class Shaper;

// One voice's filter/shaper stage. work holds the second branch of the parallel orders and
// must have room for count floats.
struct RoutingVoice {
    LadderFilter& filterA;  // F1...
    LadderFilter& filterB;  // F2...
    const Shaper& shaper;
    float* work;
};

// Many voices sharing every parameter, interleaved one per lane (LadderFilter::processLanes).
// work must have room for count x stride floats.
struct RoutingLanes {
    LadderFilter* const* filtersA;  // voices entries each
    LadderFilter* const* filtersB;
    const Shaper& shaper;  // the shared curve and drive
    float* work;
    int voices;
    int stride;
    bool warmAfter = false;  // the warm amplifier's curve (tanh) on every sample at the end
};

class Routing {
public:
    // The Routing parameter's steps, in its order; saved programs store these numbers.
    enum Order : std::int32_t { kASB = 0, kSAB = 1, kABS = 2, kSParallelAB = 3, kParallelABS = 4 };
    static constexpr int kOrderCount = kParallelABS + 1;
    // What the parameter shows for each order, indexed by Order.
    static constexpr const char* const kOrderNames[kOrderCount] = {"A->S->B", "S->A->B", "A->B->S", "S->(A+B)",
                                                                   "(A+B)->S"};
    // An order outside the list takes the nearest end.
    static constexpr Order clamped(std::int32_t order) {
        return order < kASB ? kASB : order > kParallelABS ? kParallelABS : static_cast<Order>(order);
    }

    // Audio thread. Processes buffer in place; count may be 0; an order outside the list is clamped.
    static void process(std::int32_t order, float* buffer, const RoutingVoice& voice, int count) noexcept;
    // The same for many voices at once: the filters across lanes at `level`, the shaper over
    // the interleaved samples.
    // With a vector unit the whole stage runs in one sample loop (LaneKernels::runChain), the
    // same arithmetic as the separate passes it takes without one.
    static void processLanes(std::int32_t order, VectorUnit::Level level, float* data, const RoutingLanes& lanes,
                             int count) noexcept;

private:
    static void processChain(std::int32_t order, VectorUnit::Level level, float* data, const RoutingLanes& lanes,
                             int count) noexcept;
};
