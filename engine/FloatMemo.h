// engine/FloatMemo.h: the last result of a costly function of one float (exp, pow) and its
// argument: held notes and settings that stand still ask for the same value block after block.
#pragma once

struct FloatMemo {
    float from = 0.0f, to = 0.0f;
    bool valid = false;
    template <typename F>
    float of(float x, F f) noexcept {
        if (!(valid && x == from)) {
            from = x, to = f(x), valid = true;
        }
        return to;
    }
};
