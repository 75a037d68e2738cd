// tests/gui/TestSources.h: value and index sources that store, notify and count the writes.
#pragma once

#include <algorithm>
#include <vector>

#include "base/IndexSource.h"
#include "base/ValueSource.h"

class TestValueSource : public ValueSource {
public:
    explicit TestValueSource(float v = 0.0f) : value(v) {}
    void setValue(float v) override {
        writes.push_back(v);
        value = std::clamp(v, 0.0f, 1.0f);
        notifyAll();
    }
    float getValue() const override { return value; }
    // A change made elsewhere (host automation): stored and notified, not counted as a write.
    void change(float v) {
        value = v;
        notifyAll();
    }

    float value;
    std::vector<float> writes;
};

class TestIndexSource : public IndexSource {
public:
    explicit TestIndexSource(int32_t i = 0) : index(i) {}
    void setIndex(int32_t i) override {
        writes.push_back(i);
        index = i;
        notifyAll();
    }
    int32_t getIndex() const override { return index; }

    int32_t index;
    std::vector<int32_t> writes;
};
