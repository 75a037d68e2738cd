// standalone/platform/AlsaDriver.h: plain ALSA for machines without a JACK server: a PCM
// playback device driven by our own audio thread, and a sequencer port ("Quorvelan") for MIDI.
#pragma once

#include <alsa/asoundlib.h>
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "standalone/AudioDriver.h"
#include "standalone/MidiMessage.h"
#include "standalone/SpscQueue.h"

class AudioProcessor;

class AlsaDriver : public AudioDriver {
public:
    struct Config {
        std::string device = "default";
        int sampleRate = 48000;
        int period = 256;
        int periods = 3;
        bool autoConnect = true;
        std::vector<std::string> midiPorts{"all"};
    };

    static constexpr const char* kSequencerDevice = "/dev/snd/seq";

    explicit AlsaDriver(Config config);
    ~AlsaDriver() override;

    // Lines for --list-devices: playback PCMs and sequencer sources.
    static std::vector<std::string> listDevices();
    static bool sequencerAvailable();

    bool start(AudioProcessor& processor, std::string& error) override;
    void stop() override;
    std::string poll() override;
    bool isRunning() const override { return running.load() && !failed.load(); }
    double sampleRate() const override { return rate; }
    int blockSize() const override { return period; }
    std::uint64_t xrunCount() const override { return xruns.load(); }
    std::string describe() const override;
    std::vector<std::string> outputConnections() const override { return {}; }

private:
    bool openPcm(std::string& error);
    // Failing to open the sequencer leaves the audio running: the line is reported.
    std::string openSequencer();
    void connectSources();
    void connectSource(int client, int port);
    void audioLoop();
    void midiLoop();
    bool takeSequencerEvent(const snd_seq_event_t& event, MidiMessage& message);

    Config config;
    AudioProcessor* processor = nullptr;
    snd_pcm_t* pcm = nullptr;
    snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
    snd_seq_t* sequencer = nullptr;
    int sequencerPort = -1;
    std::atomic<int> connectedSources{0};  // grows on the MIDI thread as sources appear
    double rate = 0.0;
    int period = 0;
    std::vector<float> left, right;
    std::vector<std::uint8_t> interleaved;
    SpscQueue<MidiMessage, 1024> midiQueue;
    std::array<MidiMessage, 1024> blockEvents{};
    std::thread audioThread, midiThread;
    std::atomic<bool> running{false};
    std::atomic<bool> failed{false};
    std::atomic<std::uint64_t> xruns{0};
    std::atomic<std::uint64_t> droppedEvents{0};
    std::string failure;
    bool failureReported = false;
};
