// dsp/FirDesign.cpp: normal equations of the cosine series over a dense grid, solved by
// Cholesky decomposition in double precision.
#include "dsp/FirDesign.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Grid density: a band spanning all of 0 .. 0.5 gets 16 * length intervals, and narrower bands get
// proportionally fewer (see count below).
constexpr int kGridPerTap = 16;  // grid points per tap across 0 .. 0.5

// Solves the symmetric positive definite system a x = b in place (x returned in b). False
// when a is not positive definite to working precision.
bool solveCholesky(std::vector<double>& a, std::vector<double>& b, int n) {
    // Overwrites the lower triangle of a with L, where a = L L^T; only lower-triangle entries are
    // ever read.
    for (int j = 0; j < n; ++j) {
        double d = a[j * n + j];
        for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
        // Written negated so that a NaN pivot fails as well as a zero or negative one.
        if (!(d > 0.0)) return false;
        d = std::sqrt(d);
        a[j * n + j] = d;
        for (int i = j + 1; i < n; ++i) {
            double s = a[i * n + j];
            for (int k = 0; k < j; ++k) s -= a[i * n + k] * a[j * n + k];
            a[i * n + j] = s / d;
        }
    }
    // Forward substitution L y = b, then back substitution L^T x = y, which reads L by columns.
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k) s -= a[i * n + k] * b[k];
        b[i] = s / a[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int k = i + 1; k < n; ++k) s -= a[k * n + i] * b[k];
        b[i] = s / a[i * n + i];
    }
    return true;
}

}  // namespace

std::vector<double> FirDesign::leastSquares(int taps, const std::vector<Band>& bands) {
    // Odd and at least 1: 8 taps become 9, and 0 or negative become 1.
    const int length = std::max(1, taps) | 1;
    const int half = length / 2;  // h[half - k] = h[half + k] = c[k]
    // Symmetry leaves half + 1 free values: length 9 gives half 4 and 5 unknowns.
    const int unknowns = half + 1;
    const auto at = [unknowns](int i, int k) { return static_cast<std::size_t>(i * unknowns + k); };

    // Normal equations of A(f) = c[0] + sum 2 c[k] cos(2 pi k f) over every band's grid.
    std::vector<double> a(at(unknowns, 0), 0.0);
    std::vector<double> c(static_cast<std::size_t>(unknowns), 0.0);
    std::vector<double> basis(static_cast<std::size_t>(unknowns));
    const int points = kGridPerTap * length;
    for (const Band& band : bands) {
        const double low = std::clamp(band.lowCycles, 0.0, 0.5);
        // A band whose high edge lies below its low one collapses onto its low edge.
        const double high = std::clamp(band.highCycles, low, 0.5);
        // At least 2 intervals, so each band contributes both edges and a midpoint.
        const int count = std::max(2, static_cast<int>(std::ceil((high - low) * 2.0 * points)));
        for (int g = 0; g <= count; ++g) {
            const double f = low + (high - low) * g / count;
            // A band without a desired function asks for zero there, as a stopband.
            const double wanted = band.desired ? band.desired(f) : 0.0;
            basis[0] = 1.0;
            // Factor 2: each c[k] with k > 0 appears at both h[half - k] and h[half + k].
            for (int k = 1; k < unknowns; ++k) basis[static_cast<std::size_t>(k)] = 2.0 * std::cos(kTwoPi * k * f);
            for (int i = 0; i < unknowns; ++i) {
                const double wi = band.weight * basis[static_cast<std::size_t>(i)];
                c[static_cast<std::size_t>(i)] += wi * wanted;
                // Accumulates weight * basis * basis^T into the lower triangle and weight * basis
                // * wanted into c.
                for (int k = 0; k <= i; ++k) a[at(i, k)] += wi * basis[static_cast<std::size_t>(k)];
            }
        }
    }
    for (int i = 0; i < unknowns; ++i)
        for (int k = 0; k < i; ++k) a[at(k, i)] = a[at(i, k)];
    // With no bands a stays all zero, the first pivot fails and the design comes out all zeros.
    if (!solveCholesky(a, c, unknowns)) std::fill(c.begin(), c.end(), 0.0);

    std::vector<double> h(static_cast<std::size_t>(length));
    for (int k = 0; k <= half; ++k) {
        // For k = 0 both writes land on the centre tap with the same value.
        h[static_cast<std::size_t>(half + k)] = c[static_cast<std::size_t>(k)];
        h[static_cast<std::size_t>(half - k)] = c[static_cast<std::size_t>(k)];
    }
    return h;
}

namespace {
template <class T>
double magnitudeOf(const T* h, int length, double cycles) {
    double re = 0.0, im = 0.0;
    for (int n = 0; n < length; ++n) {
        re += static_cast<double>(h[n]) * std::cos(kTwoPi * cycles * n);
        im -= static_cast<double>(h[n]) * std::sin(kTwoPi * cycles * n);
    }
    return std::hypot(re, im);
}
}  // namespace

double FirDesign::magnitude(const double* h, int length, double cycles) {
    return magnitudeOf(h, length, cycles);
}
double FirDesign::magnitude(const float* h, int length, double cycles) {
    return magnitudeOf(h, length, cycles);
}

double FirDesign::lowFrequencyDelay(const float* h, int length) {
    double moment = 0.0, sum = 0.0;
    for (int n = 0; n < length; ++n) {
        moment += n * static_cast<double>(h[n]);
        sum += h[n];
    }
    // A tap sum of zero has no defined delay and reports 0; a symmetric length-9 filter gives 4.
    return sum != 0.0 ? moment / sum : 0.0;
}
