// gui/Zoom.cpp: level lookup and the choice of a level for a scale factor.
#include "gui/Zoom.h"

#include <cmath>

constexpr int32_t Zoom::kLevels[];

bool Zoom::isLevel(int32_t percent) {
    return levelIndex(percent) >= 0;
}

int Zoom::levelIndex(int32_t percent) {
    for (int i = 0; i < kLevelCount; ++i)
        if (kLevels[i] == percent) return i;
    return -1;
}

int32_t Zoom::levelFor(double factor) {
    if (!std::isfinite(factor) || factor <= 0.0 || factor > 8.0) return kDefault;
    const double wanted = factor * 100.0;
    int32_t best = kLevels[0];
    for (int32_t level : kLevels)
        if (std::fabs(level - wanted) < std::fabs(best - wanted)) best = level;
    return best;
}
