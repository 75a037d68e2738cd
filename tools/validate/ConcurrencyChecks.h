// tools/validate/ConcurrencyChecks.h: a user-interface thread working the plug-in (editor on
// X11, parameter writes and reads, programs, chunks, automation) while the audio thread renders.
#pragma once

class CheckRunner;

class ConcurrencyChecks {
public:
    static void addTo(CheckRunner& runner);
};
