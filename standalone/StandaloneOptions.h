// standalone/StandaloneOptions.h: what the command line asks of the program. Fields left unset
// take the saved session's settings, then the defaults.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct StandaloneOptions {
    enum class Driver { Auto, Jack, Alsa };

    bool help = false;
    bool version = false;
    bool listDevices = false;
    bool headless = false;
    bool fresh = false;  // start from the factory bank; the saved session is neither read nor replaced

    std::optional<Driver> driver;
    std::optional<std::string> device;                  // ALSA PCM name, or the JACK server name
    std::optional<int> sampleRate;                      // ALSA only; JACK takes the server's
    std::optional<int> period;                          // ALSA only: frames per period
    std::optional<std::vector<std::string>> midiPorts;  // "all": every source
    std::optional<int> channel;                         // 0: omni, else 1..16
    std::optional<bool> autoConnect;                    // false with --no-connect
    std::optional<std::string> program;                 // number (1-based) or name
    std::string file;                                   // state, .fxp or .fxb to load at start
};
