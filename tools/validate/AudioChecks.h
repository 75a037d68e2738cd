// tools/validate/AudioChecks.h: rendering at every sample rate and block size a host may use,
// with replacing and accumulating calls mixed; output finite, within +24 dBFS, silent after
// all notes off; and the long-run check of a long release.
#pragma once

class CheckRunner;

class AudioChecks {
public:
    static void addTo(CheckRunner& runner);
};
