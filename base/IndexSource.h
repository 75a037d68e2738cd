// base/IndexSource.h: a discrete choice (an index) that switches and menus edit and listen to.
#pragma once

#include <cstdint>

#include "base/Notifier.h"

class IndexSource : public Notifier {
public:
    // UI thread. Out-of-range indices are clamped by the implementation.
    virtual void setIndex(int32_t index) = 0;
    virtual int32_t getIndex() const = 0;
};
