// standalone/platform/JackDriver.h: a JACK client named "Quorvelan": two audio outputs, the two
// external-input ports and a MIDI input; rate and block size from the server. A server that
// goes away is reported, and the client tries to come back every few seconds while the program
// keeps its state.
#pragma once

#include <array>
#include <atomic>
#include <jack/jack.h>
#include <string>
#include <vector>

#include "standalone/AudioDriver.h"
#include "standalone/MidiMessage.h"
#include "standalone/MidiParser.h"

class JackDriver : public AudioDriver {
public:
    struct Config {
        std::string serverName;  // empty: the default server
        bool autoConnect = true;
        std::vector<std::string> midiPorts;          // "all" or port names
        std::vector<std::string> outputConnections;  // preferred over the system playback ports
    };

    static constexpr const char* kClientName = "Quorvelan";
    static constexpr int kMaxEvents = 1024;  // MIDI messages per block; more are dropped and counted
    static constexpr double kReconnectSeconds = 2.0;

    explicit JackDriver(Config config);
    ~JackDriver() override;

    // True when a server answers (nothing is started).
    static bool serverRunning(const std::string& serverName);
    // Lines for --list-devices: playback ports and MIDI sources.
    static std::vector<std::string> listPorts(const std::string& serverName);

    bool start(AudioProcessor& processor, std::string& error) override;
    void stop() override;
    std::string poll() override;
    bool isRunning() const override { return client != nullptr && !serverGone.load(); }
    double sampleRate() const override { return rate.load(); }
    int blockSize() const override { return frames.load(); }
    std::uint64_t xrunCount() const override { return xruns.load(); }
    std::string describe() const override;
    std::vector<std::string> outputConnections() const override;

private:
    static int processCallback(jack_nframes_t nframes, void* self);
    static int sampleRateCallback(jack_nframes_t nframes, void* self);
    static int bufferSizeCallback(jack_nframes_t nframes, void* self);
    static int xrunCallback(void* self);
    static void shutdownCallback(jack_status_t code, const char* reason, void* self);
    static void portRegistrationCallback(jack_port_id_t port, int registered, void* self);

    bool open(std::string& error);
    void close();
    void connectOutputs();
    void connectMidiSources();
    // Stops the process calls for the processor's prepare, then lets them run again.
    void prepareQuietly(double newRate);
    int process(jack_nframes_t nframes);

    Config config;
    AudioProcessor* processor = nullptr;
    jack_client_t* client = nullptr;
    std::array<jack_port_t*, 2> outPorts{};
    std::array<jack_port_t*, 2> inPorts{};
    jack_port_t* midiPort = nullptr;
    MidiParser parser;
    std::array<MidiMessage, kMaxEvents> events{};

    std::atomic<double> rate{0.0};
    std::atomic<int> frames{0};
    std::atomic<std::uint64_t> xruns{0};
    std::atomic<std::uint64_t> droppedEvents{0};
    std::atomic<bool> serverGone{false};
    std::atomic<bool> rateChanged{false};
    std::atomic<bool> portsAppeared{false};
    // The main thread's pause for prepare: it asks, the process callback answers with silence.
    std::atomic<bool> pauseAsked{false};
    std::atomic<bool> paused{false};
    std::array<char, 256> shutdownReason{};
    double preparedRate = 0.0;
    double lastReconnect = 0.0;
    bool reportedGone = false;
};
