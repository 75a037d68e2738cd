// gui/MenuCallback.h: receives the command id a popup menu returned.
#pragma once

#include <cstdint>

class MenuCallback {
public:
    virtual ~MenuCallback() = default;
    // Called after the chosen entry's onSelected, also for ids with no entry.
    virtual void onMenuResult(int32_t id) = 0;
};
