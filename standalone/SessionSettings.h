// standalone/SessionSettings.h: the settings a session keeps besides the sound, and their text
// form (one "key = value" a line; unknown keys and bad values are skipped, so an older or newer
// program still starts).
#pragma once

#include <string>
#include <vector>

#include "standalone/StandaloneOptions.h"

struct SessionSettings {
    StandaloneOptions::Driver driver = StandaloneOptions::Driver::Auto;
    std::string device;                 // empty: the system's default
    int sampleRate = 48000;             // ALSA
    int period = 256;                   // ALSA
    std::vector<std::string> midiPorts{"all"};
    int channel = 0;                    // omni
    bool autoConnect = true;
    std::vector<std::string> outputConnections;  // JACK ports our outputs were wired to at quit
    int octave = 4;
    int velocity = 100;
    int zoom = 100;                     // percent

    // Options given on the command line replace the saved values.
    void apply(const StandaloneOptions& options);
    std::string toText() const;
    // Returns the number of lines skipped as unreadable.
    int fromText(const std::string& text);
};
