// standalone/AudioDriver.h: an audio and MIDI system (JACK, ALSA) as the program's main loop
// sees it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AudioProcessor;

class AudioDriver {
public:
    virtual ~AudioDriver() = default;
    // Main thread. Opens the device, prepares the processor and starts calling it. False with
    // error set to one line.
    virtual bool start(AudioProcessor& processor, std::string& error) = 0;
    // Main thread. No process call runs once it returns.
    virtual void stop() = 0;
    // Main thread, often (every few tens of milliseconds): connections that must not be made
    // from the driver's own threads, rate changes, a lost server. Returns a line to report, or
    // an empty string.
    virtual std::string poll() = 0;
    virtual bool isRunning() const = 0;
    virtual double sampleRate() const = 0;
    virtual int blockSize() const = 0;
    virtual std::uint64_t xrunCount() const = 0;
    // One line: system, rate, block, and where the audio and MIDI go.
    virtual std::string describe() const = 0;
    // Ports our outputs are connected to now (kept in the session); empty where not known.
    virtual std::vector<std::string> outputConnections() const = 0;
};
