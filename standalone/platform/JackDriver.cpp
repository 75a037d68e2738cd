// standalone/platform/JackDriver.cpp: the JACK client. Connections and the processor's prepare
// happen on the main thread (JACK forbids calls into the server from its own callbacks); the
// callbacks only set flags.
#include "standalone/platform/JackDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <jack/midiport.h>
#include <thread>

#include "standalone/AudioProcessor.h"

namespace {

constexpr int kPrepareFrames = 8192;  // longer server blocks are split by the processor

// Monotonic seconds, used only to space reconnect attempts.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

jack_client_t* openClient(const std::string& serverName, jack_status_t& status) {
    // JackNoStartServer means joining never launches a server, so a missing server makes the open
    // fail. The server name is passed only when one was given, and JackServerName tells the
    // library to read that extra argument.
    const auto options = static_cast<jack_options_t>(JackNoStartServer | (serverName.empty() ? 0 : JackServerName));
    return serverName.empty() ? jack_client_open(JackDriver::kClientName, options, &status)
                              : jack_client_open(JackDriver::kClientName, options, &status, serverName.c_str());
}

// Silences JACK's own messages while probing for a server, so a missing one gives our line only.
void quietError(const char*) {}

// jack_get_ports returns a null-terminated array owned by the caller and freed with jack_free, or
// null when nothing matches; null yields an empty list.
std::vector<std::string> portNames(jack_client_t* client, const char* type, unsigned long flags) {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, type, flags);
    if (!ports) return names;
    for (int i = 0; ports[i]; ++i) names.emplace_back(ports[i]);
    jack_free(ports);
    return names;
}

}  // namespace

JackDriver::JackDriver(Config config_) : config(std::move(config_)) {}

JackDriver::~JackDriver() {
    stop();
}

bool JackDriver::serverRunning(const std::string& serverName) {
    // The silencing covers only the probe's open; the error function is reset right after.
    jack_set_error_function(quietError);
    jack_status_t status{};
    jack_client_t* probe = openClient(serverName, status);
    jack_set_error_function(nullptr);
    // A client that joins is closed at once, because the probe only answers whether a server is
    // there.
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

std::vector<std::string> JackDriver::listPorts(const std::string& serverName) {
    std::vector<std::string> lines;
    jack_status_t status{};
    jack_set_error_function(quietError);
    jack_client_t* probe = openClient(serverName, status);
    jack_set_error_function(nullptr);
    if (!probe) return lines;
    lines.push_back("JACK server at " + std::to_string(jack_get_sample_rate(probe)) + " Hz, " +
                    std::to_string(jack_get_buffer_size(probe)) + " frames");
    // Input audio ports are where our outputs could go, and output MIDI ports are where MIDI could
    // come from. Ports whose names start with the probe's own client name are left out.
    for (const auto& name : portNames(probe, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
        if (name.rfind(std::string(jack_get_client_name(probe)) + ":", 0) != 0)
            lines.push_back("  audio out to: " + name);
    for (const auto& name : portNames(probe, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput))
        if (name.rfind(std::string(jack_get_client_name(probe)) + ":", 0) != 0)
            lines.push_back("  MIDI source:  " + name);
    jack_client_close(probe);
    return lines;
}

bool JackDriver::open(std::string& error) {
    jack_status_t status{};
    client = openClient(config.serverName, status);
    if (!client) {
        // JackServerFailed in the status means there was nothing to join, and the message says no
        // server is running.
        error = "cannot join the JACK server" +
                (config.serverName.empty() ? std::string() : " '" + config.serverName + "'") +
                (status & JackServerFailed ? ": no server is running" : "");
        return false;
    }
    static const char* const kOutNames[2] = {"out_left", "out_right"};
    static const char* const kInNames[2] = {"in_left", "in_right"};
    for (int i = 0; i < 2; ++i) {
        // The ports are registered as terminal: the audio is made and consumed here, not passed
        // through.
        outPorts[i] =
            jack_port_register(client, kOutNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsTerminal, 0);
        inPorts[i] =
            jack_port_register(client, kInNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    }
    midiPort = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    // If any port is refused, the client is closed again, which also frees the ports that did
    // register.
    if (!outPorts[0] || !outPorts[1] || !inPorts[0] || !inPorts[1] || !midiPort) {
        error = "the JACK server refused our ports";
        close();
        return false;
    }
    // Flags left from a previous connection are cleared before the callbacks that set them are
    // installed.
    serverGone = false;
    reportedGone = false;
    shutdownReason[0] = 0;
    jack_set_process_callback(client, processCallback, this);
    jack_set_sample_rate_callback(client, sampleRateCallback, this);
    jack_set_buffer_size_callback(client, bufferSizeCallback, this);
    jack_set_xrun_callback(client, xrunCallback, this);
    jack_on_info_shutdown(client, shutdownCallback, this);
    jack_set_port_registration_callback(client, portRegistrationCallback, this);

    // frames is only reported by describe; process uses the nframes of each call.
    frames = static_cast<int>(jack_get_buffer_size(client));
    const double serverRate = jack_get_sample_rate(client);
    // Not yet active: no process call can run during the prepare.
    if (serverRate != preparedRate) {
        processor->prepare(serverRate, kPrepareFrames);
        preparedRate = serverRate;
    }
    rate = serverRate;
    rateChanged = false;
    parser.reset();
    // Activation starts the process calls, and everything they read has been set above.
    if (jack_activate(client) != 0) {
        error = "the JACK server would not start our client";
        close();
        return false;
    }
    // Connections are made after activation, on this thread, and only with autoConnect.
    if (config.autoConnect) {
        connectOutputs();
        connectMidiSources();
    }
    return true;
}

// Returns at once when there is no client, so stop and the destructor may call it repeatedly.
void JackDriver::close() {
    if (!client) return;
    // After a shutdown the server is gone, but the client still has to be closed to free it.
    if (!serverGone) jack_deactivate(client);
    jack_client_close(client);
    client = nullptr;
    // The port handles went away with the client and are cleared.
    outPorts = {};
    inPorts = {};
    midiPort = nullptr;
}

// Unlike the ALSA driver, the processor is prepared inside open, at the server's rate.
bool JackDriver::start(AudioProcessor& processor_, std::string& error) {
    processor = &processor_;
    return open(error);
}

void JackDriver::stop() {
    close();
}

void JackDriver::connectOutputs() {
    // Saved connections take priority; without them, the physical playback inputs are used in the
    // server's order.
    std::vector<std::string> targets = config.outputConnections;
    if (targets.empty()) targets = portNames(client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    // The saved list holds left's ports then right's, in pairs when there were two of each.
    for (std::size_t i = 0; i < std::min<std::size_t>(targets.size(), 2); ++i) {
        // With {playback_1, playback_2}, out_left goes to the first and out_right to the second. A
        // third target and any after it are ignored.
        const std::size_t side = targets.size() == 1 ? 0 : i;
        jack_connect(client, jack_port_name(outPorts[side]), targets[i].c_str());
    }
    // A mono system port hears both sides.
    if (targets.size() == 1) jack_connect(client, jack_port_name(outPorts[1]), targets[0].c_str());
}

void JackDriver::connectMidiSources() {
    // The prefix matches every port of this client, so our own midi_in is never a source.
    const std::string own = std::string(jack_get_client_name(client)) + ":";
    const bool all = std::find(config.midiPorts.begin(), config.midiPorts.end(), "all") != config.midiPorts.end();
    for (const std::string& source : portNames(client, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput)) {
        if (source.rfind(own, 0) == 0) continue;
        const bool wanted =
            all || std::any_of(config.midiPorts.begin(), config.midiPorts.end(), [&](const std::string& want) {
                // A client name alone selects all of its MIDI outputs.
                return source == want || source.rfind(want + ":", 0) == 0;
            });
        // A port that vanished since the listing gives null and is skipped. A connection that
        // already exists is not made twice, so this can run again whenever ports appear.
        jack_port_t* port = jack_port_by_name(client, source.c_str());
        if (wanted && port && !jack_port_connected_to(midiPort, source.c_str()))
            jack_connect(client, source.c_str(), jack_port_name(midiPort));
    }
}

// Only the first connection of each output is listed, left's then right's, the same order
// connectOutputs reads its targets in.
std::vector<std::string> JackDriver::outputConnections() const {
    std::vector<std::string> names;
    // With the server gone, no call is made into it and the list is empty.
    if (!client || serverGone) return names;
    for (jack_port_t* port : outPorts) {
        const char** connected = jack_port_get_all_connections(client, port);
        if (!connected) continue;
        if (connected[0]) names.emplace_back(connected[0]);
        jack_free(connected);
    }
    return names;
}

void JackDriver::prepareQuietly(double newRate) {
    // The process callback sees pauseAsked, writes silence and sets paused. The prepare runs only
    // after that, or after 200 × 5 ms = 1 s without an answer.
    pauseAsked = true;
    // The process callback answers within one block; a stalled server must not hang us.
    for (int i = 0; i < 200 && !paused.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    processor->prepare(newRate, kPrepareFrames);
    preparedRate = newRate;
    rate = newRate;
    // Clearing both flags resumes processing at the next callback.
    paused = false;
    pauseAsked = false;
}

std::string JackDriver::poll() {
    if (!processor) return {};
    // The loss is announced once, and after that a reconnect is tried every kReconnectSeconds; the
    // processor is left untouched meanwhile.
    if (serverGone) {
        std::string line;
        if (!reportedGone) {
            reportedGone = true;
            line = "the JACK server has gone away (" + std::string(shutdownReason.data()) +
                   "); the sound is kept, trying to reconnect every " + std::to_string(int(kReconnectSeconds)) + " s";
            lastReconnect = nowSeconds();
            return line;
        }
        if (nowSeconds() - lastReconnect < kReconnectSeconds) return {};
        lastReconnect = nowSeconds();
        // The dead client is closed first, without a deactivate since serverGone is set, and a
        // whole new client is opened.
        close();
        std::string error;
        // Each failed attempt would print JACK's own complaint: the one line above says it all.
        jack_set_error_function(quietError);
        jack_set_info_function(quietError);
        const bool back = open(error);
        jack_set_error_function(nullptr);
        jack_set_info_function(nullptr);
        if (back) return "reconnected to the JACK server: " + describe();
        // open may have cleared serverGone before failing at activation. Setting both flags again
        // keeps the retry schedule without announcing the loss a second time.
        serverGone = true;
        reportedGone = true;
        return {};
    }
    if (!client) return {};
    // exchange clears the flag that keeps process silent. A change back to the prepared rate needs
    // neither a prepare nor a message.
    if (rateChanged.exchange(false)) {
        const double newRate = jack_get_sample_rate(client);
        if (newRate != preparedRate) {
            prepareQuietly(newRate);
            return "the JACK server now runs at " + std::to_string(int(newRate)) + " Hz";
        }
    }
    // The callback only raised a flag; the new ports are connected here on the main thread, and
    // only with autoConnect.
    if (portsAppeared.exchange(false) && config.autoConnect) connectMidiSources();
    return {};
}

std::string JackDriver::describe() const {
    if (!client) return "JACK: not connected";
    if (serverGone) return "JACK: server gone, reconnecting";
    std::string text = "JACK " + std::to_string(int(rate.load())) + " Hz, " + std::to_string(frames.load()) + " frames";
    const auto outputs = outputConnections();
    if (!outputs.empty()) {
        text += " -> ";
        for (std::size_t i = 0; i < outputs.size(); ++i) text += (i ? ", " : "") + outputs[i];
    }
    // Counts every connection to midi_in; the array is null-terminated.
    const char** midi = jack_port_get_all_connections(client, midiPort);
    int sources = 0;
    if (midi) {
        while (midi[sources]) ++sources;
        jack_free(midi);
    }
    text += "; MIDI from " + std::to_string(sources) + (sources == 1 ? " source" : " sources");
    if (const auto dropped = droppedEvents.load())
        text += ", " + std::to_string(dropped) + " messages over a block's limit dropped";
    return text;
}

// JACK hands back the this pointer that open registered with each callback.
int JackDriver::processCallback(jack_nframes_t nframes, void* self) {
    return static_cast<JackDriver*>(self)->process(nframes);
}

int JackDriver::sampleRateCallback(jack_nframes_t nframes, void* self) {
    auto* driver = static_cast<JackDriver*>(self);
    // Nothing is flagged before the first prepare. After it, only a rate different from the
    // current one raises rateChanged for poll.
    if (driver->preparedRate != 0.0 && double(nframes) != driver->rate.load()) driver->rateChanged = true;
    return 0;
}

int JackDriver::bufferSizeCallback(jack_nframes_t nframes, void* self) {
    // Nothing to allocate: the processor splits blocks longer than it was prepared for.
    static_cast<JackDriver*>(self)->frames = static_cast<int>(nframes);
    return 0;
}

int JackDriver::xrunCallback(void* self) {
    static_cast<JackDriver*>(self)->xruns.fetch_add(1);
    return 0;
}

void JackDriver::shutdownCallback(jack_status_t, const char* reason, void* self) {
    auto* driver = static_cast<JackDriver*>(self);
    // At most size - 1 characters are copied, so a long reason is cut. The callback only sets
    // state; poll does the rest.
    std::strncpy(driver->shutdownReason.data(), reason ? reason : "no reason given", driver->shutdownReason.size() - 1);
    driver->serverGone = true;
}

void JackDriver::portRegistrationCallback(jack_port_id_t, int registered, void* self) {
    // Only registrations count, because removed ports need no action.
    if (registered) static_cast<JackDriver*>(self)->portsAppeared = true;
}

int JackDriver::process(jack_nframes_t nframes) {
    float* outputs[2] = {static_cast<float*>(jack_port_get_buffer(outPorts[0], nframes)),
                         static_cast<float*>(jack_port_get_buffer(outPorts[1], nframes))};
    // While a pause or a new rate is pending, the block is silent and the processor is not called.
    // Setting paused is the answer prepareQuietly waits for.
    if (pauseAsked.load() || rateChanged.load()) {
        std::fill(outputs[0], outputs[0] + nframes, 0.0f);
        std::fill(outputs[1], outputs[1] + nframes, 0.0f);
        if (pauseAsked.load()) paused = true;
        return 0;
    }
    const float* inputs[2] = {static_cast<const float*>(jack_port_get_buffer(inPorts[0], nframes)),
                              static_cast<const float*>(jack_port_get_buffer(inPorts[1], nframes))};
    void* midiBuffer = jack_port_get_buffer(midiPort, nframes);
    int count = 0;
    const jack_nframes_t available = jack_midi_get_event_count(midiBuffer);
    for (jack_nframes_t i = 0; i < available; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, midiBuffer, i) != 0) continue;
        // Event times are clamped into the block: 300 in a 256-frame block becomes 255.
        const auto frame = static_cast<std::int32_t>(std::min<jack_nframes_t>(event.time, nframes - 1));
        // The parser turns the raw bytes into messages tagged with the frame. Past kMaxEvents per
        // block, further messages are counted as dropped.
        parser.feed(event.buffer, event.size, frame, [&](const MidiMessage& message) {
            if (count < kMaxEvents) events[static_cast<std::size_t>(count++)] = message;
            else droppedEvents.fetch_add(1, std::memory_order_relaxed);
        });
    }
    // Unlike the ALSA driver, this passes the audio from in_left and in_right to the processor.
    processor->process(events.data(), count, inputs, outputs, static_cast<int>(nframes));
    return 0;
}
