// tools/validate/LifecycleChecks.h: the instance's life in every order a host may drive it,
// many instances at once, and instances rendering side by side on two threads.
#pragma once

class CheckRunner;

class LifecycleChecks {
public:
    static void addTo(CheckRunner& runner);
};
