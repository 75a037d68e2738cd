// standalone/SessionSettings.h: the settings a session keeps besides the sound, and their text
// form (one "key = value" a line; unknown keys and bad values are skipped, so an older or newer
// program still starts).
#pragma once

#include <string>
#include <vector>

#include "standalone/StandaloneOptions.h"

struct SessionSettings {
    StandaloneOptions::Driver driver = StandaloneOptions::Driver::Auto;
    std::string alsaDevice = "default";  // ALSA PCM
    std::string jackServer;              // empty: the default server
    int sampleRate = 48000;              // ALSA
    int period = 256;                    // ALSA
    std::vector<std::string> midiPorts{"all"};
    int channel = 0;  // omni
    bool autoConnect = true;
    std::vector<std::string> outputConnections;  // JACK ports our outputs were wired to at quit
    int octave = 4;
    int velocity = 100;

    // Options given on the command line replace the saved values. --device names the ALSA
    // device or the JACK server, whichever driver is chosen; with auto, jackRunning(name) tells
    // whether it names a server.
    template <typename JackRunning>
    void apply(const StandaloneOptions& options, JackRunning&& jackRunning) {
        applyExceptDevice(options);
        if (!options.device) return;
        const bool jack = driver == StandaloneOptions::Driver::Jack ||
                          (driver == StandaloneOptions::Driver::Auto && jackRunning(*options.device));
        (jack ? jackServer : alsaDevice) = *options.device;
    }
    void applyExceptDevice(const StandaloneOptions& options);
    std::string toText() const;
    // Returns the number of lines skipped as unreadable.
    int fromText(const std::string& text);
};
