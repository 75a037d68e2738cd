// dsp/DcBlocker.cpp: the high-pass design (bilinear transform with a pre-warped corner) and
// the block loop.
#include "dsp/DcBlocker.h"

#include <cmath>
#include <complex>

namespace {
constexpr double kPi = 3.14159265358979323846;
// The two pole pairs of a fourth-order Butterworth response: Q = 1 / (2 cos(pi k / 8)),
// k = 1 and 3.
constexpr double kSectionQ[2] = {0.54119610014619698, 1.3065629648763766};
// Beyond this magnitude the state can only come from input no audio path produces; it is
// dropped before it overflows.
constexpr double kStateLimit = 1.0e15;
// Below this (-300 dB) the state is taken as silence.
constexpr double kStateFloor = 1.0e-15;
}  // namespace

void DcBlocker::setSampleRate(double rateHz) {
    if (!(rateHz >= 1.0) || !std::isfinite(rateHz)) return;
    rate = rateHz;
    const double corner = std::fmin(kCornerHz, kMaxCornerFraction * rateHz);
    const double k = std::tan(kPi * corner / rateHz);
    for (int s = 0; s < kSections; ++s) {
        Section& f = sections[s];
        const double q = kSectionQ[s];
        const double norm = 1.0 / (1.0 + k / q + k * k);
        f.b0 = norm;
        f.b1 = -2.0 * norm;
        f.b2 = norm;
        f.a1 = 2.0 * (k * k - 1.0) * norm;
        f.a2 = (1.0 - k / q + k * k) * norm;
    }
}

void DcBlocker::reset() {
    for (Section& f : sections) f.s1 = f.s2 = 0.0;
}

// One blocker's coefficients and state, in locals for the length of a block.
struct DcBlocker::Running {
    const Section& f;
    const Section& g;
    double f1, f2, g1, g2;

    explicit Running(const DcBlocker& d) : f(d.sections[0]), g(d.sections[1]), f1(f.s1), f2(f.s2), g1(g.s1), g2(g.s2) {}

    float step(float in) noexcept {
        double x = in;
        if (!std::isfinite(x)) x = 0.0;
        const double y = f.b0 * x + f1;
        f1 = f.b1 * x - f.a1 * y + f2;
        f2 = f.b2 * x - f.a2 * y;
        const double z = g.b0 * y + g1;
        g1 = g.b1 * y - g.a1 * z + g2;
        g2 = g.b2 * y - g.a2 * z;
        return static_cast<float>(z);
    }

    // Checked once per block: finite input of any float size keeps the state finite, but a
    // block of values near the float limit could still leave it huge. At the other end, a
    // state that has decayed below anything audible is cleared: rendering rounds toward
    // negative infinity, under which a decay into silence never quite reaches zero but ends
    // in a cycle of denormal values, slow to compute and never silent for a host's meter.
    void store(DcBlocker& d) const noexcept {
        const double size = std::fabs(f1) + std::fabs(f2) + std::fabs(g1) + std::fabs(g2);
        const bool clear = !(size < kStateLimit) || size < kStateFloor;
        d.sections[0].s1 = clear ? 0.0 : f1;
        d.sections[0].s2 = clear ? 0.0 : f2;
        d.sections[1].s1 = clear ? 0.0 : g1;
        d.sections[1].s2 = clear ? 0.0 : g2;
    }
};

void DcBlocker::processBlock(float* inOut, int count) noexcept {
    Running r(*this);
    for (int i = 0; i < count; ++i) inOut[i] = r.step(inOut[i]);
    r.store(*this);
}

void DcBlocker::processPair(DcBlocker& left, float* l, DcBlocker& right, float* r, int count) noexcept {
    // Each channel's samples form a chain of dependent multiply-adds; two chains in one loop
    // overlap.
    Running a(left), b(right);
    for (int i = 0; i < count; ++i) {
        l[i] = a.step(l[i]);
        r[i] = b.step(r[i]);
    }
    a.store(left);
    b.store(right);
}

double DcBlocker::gainAt(double hz) const {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / rate);  // z^-1
    const std::complex<double> z2 = z1 * z1;
    double gain = 1.0;
    for (const Section& f : sections) {
        gain *= std::abs((f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2));
    }
    return gain;
}
