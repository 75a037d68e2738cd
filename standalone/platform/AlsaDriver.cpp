// standalone/platform/AlsaDriver.cpp: the ALSA PCM loop and the sequencer intake. The audio
// thread renders a period, converts it and writes it; an underrun is counted and the device
// prepared again. Sequencer events reach the audio thread through a lock-free ring.
#include "standalone/platform/AlsaDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "standalone/AudioProcessor.h"

namespace {

// Converts one float sample to a signed integer of the device's format. The sample is clamped to
// -1..1, scaled, and rounded to the nearest integer. For 16-bit, 0.5 gives lrint(16383.5) = 16384
// and -1.0 gives -32767, so the most negative code is never produced.
template <typename T>
T toInteger(float sample, double scale) {
    const double v = std::clamp(static_cast<double>(sample), -1.0, 1.0) * scale;
    return static_cast<T>(std::lrint(std::clamp(v, -scale - 1.0, scale)));
}

// ALSA's library prints its configuration troubles itself, several lines for one missing card;
// our one line names the device and the reason.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// Only stores the configuration; no device is touched until start().
AlsaDriver::AlsaDriver(Config config_) : config(std::move(config_)) {}

// stop() joins both threads before it closes the handles they use, so destroying a started driver
// is enough to shut it down.
AlsaDriver::~AlsaDriver() {
    stop();
}

// Checks only that the sequencer's device node can be read and written. listDevices and
// openSequencer skip the sequencer when this fails, which gives one clear line instead of ALSA's
// own complaints.
bool AlsaDriver::sequencerAvailable() {
    return ::access(kSequencerDevice, R_OK | W_OK) == 0;
}

std::vector<std::string> AlsaDriver::listDevices() {
    std::vector<std::string> lines;
    void** hints = nullptr;
    // Asks for hints from every card (-1) for the PCM interface. If the query fails, the playback
    // section is left out and only the sequencer part is listed.
    if (snd_device_name_hint(-1, "pcm", &hints) == 0) {
        lines.push_back("ALSA playback devices (--driver alsa --device NAME):");
        for (void** hint = hints; *hint; ++hint) {
            char* name = snd_device_name_get_hint(*hint, "NAME");
            char* io = snd_device_name_get_hint(*hint, "IOID");
            // A hint without an IOID serves both directions, so it counts as playback. The caller
            // owns the strings from snd_device_name_get_hint, hence the free calls, which accept
            // null.
            if (name && (!io || std::strcmp(io, "Output") == 0)) lines.push_back(std::string("  ") + name);
            std::free(name);
            std::free(io);
        }
        snd_device_name_free_hint(hints);
    }
    if (!sequencerAvailable()) {
        lines.push_back(std::string("ALSA sequencer: none (") + kSequencerDevice + " is missing)");
        return lines;
    }
    snd_seq_t* seq = nullptr;
    // If the open fails, only the PCM lines are returned, with no sequencer heading.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) return lines;
    lines.push_back("ALSA MIDI sources (--midi CLIENT:PORT):");
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // The system client holds the timer and announce ports, not MIDI sources.
        if (id == SND_SEQ_CLIENT_SYSTEM) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // Only ports that can be both read and subscribed to can feed our input port. The
            // printed CLIENT:PORT pair is a form that connectSources accepts.
            if ((caps & (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)) !=
                (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ))
                continue;
            lines.push_back("  " + std::to_string(id) + ":" + std::to_string(snd_seq_port_info_get_port(port)) + "  " +
                            snd_seq_client_info_get_name(client) + ": " + snd_seq_port_info_get_name(port));
        }
    }
    snd_seq_close(seq);
    return lines;
}

bool AlsaDriver::openPcm(std::string& error) {
    // The handler is installed for the whole process and never reset here, so later ALSA library
    // messages are silenced too.
    snd_lib_error_set_handler(quietAlsa);
    int result = snd_pcm_open(&pcm, config.device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0) {
        error = "cannot open the ALSA device '" + config.device + "': " + snd_strerror(result);
        pcm = nullptr;
        return false;
    }
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_hw_params_any(pcm, hw);
    snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    bool formatSet = false;
    // Formats are tried in order of preference. The first one the device accepts is kept in
    // format, which audioLoop uses to choose the conversion.
    for (snd_pcm_format_t wanted : {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE, SND_PCM_FORMAT_S16_LE}) {
        if (snd_pcm_hw_params_set_format(pcm, hw, wanted) == 0) {
            format = wanted;
            formatSet = true;
            break;
        }
    }
    // The rate and period are requests: the _near calls write back what the device grants. For
    // example, 44100 may come back for a 48000 request, and that granted value, not the configured
    // one, is what the processor is prepared with.
    unsigned int wantedRate = static_cast<unsigned int>(config.sampleRate);
    snd_pcm_uframes_t periodFrames = static_cast<snd_pcm_uframes_t>(config.period);
    // The buffer is period × periods, 256 × 3 = 768 frames by default, so three periods can be
    // queued ahead of the device.
    snd_pcm_uframes_t bufferFrames = periodFrames * static_cast<snd_pcm_uframes_t>(config.periods);
    if (!formatSet || snd_pcm_hw_params_set_channels(pcm, hw, 2) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm, hw, &wantedRate, nullptr) < 0 ||
        snd_pcm_hw_params_set_period_size_near(pcm, hw, &periodFrames, nullptr) < 0 ||
        snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &bufferFrames) < 0 ||
        (result = snd_pcm_hw_params(pcm, hw)) < 0) {
        // result still holds the open's non-negative value unless snd_pcm_hw_params itself failed,
        // so a reason is appended only in that case. A refused format, channel count, rate or size
        // gives the sentence alone.
        error = "the ALSA device '" + config.device + "' takes no stereo float, 32- or 16-bit output at " +
                std::to_string(config.sampleRate) + " Hz" +
                (result < 0 ? std::string(": ") + snd_strerror(result) : "");
        snd_pcm_close(pcm);
        pcm = nullptr;
        return false;
    }
    rate = wantedRate;
    period = static_cast<int>(periodFrames);
    // The buffers are sized from the granted period. interleaved holds 4 bytes per sample for two
    // channels (256 frames → 2048 bytes), which is enough for float and S32; S16 fills only the
    // first half.
    left.assign(static_cast<std::size_t>(period), 0.0f);
    right.assign(static_cast<std::size_t>(period), 0.0f);
    interleaved.assign(static_cast<std::size_t>(period) * 2 * 4, 0);
    return true;
}

std::string AlsaDriver::openSequencer() {
    if (!sequencerAvailable()) return std::string("no MIDI input: ") + kSequencerDevice + " is missing";
    // The client is opened for input only, because the driver never sends events.
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_INPUT, 0) < 0) {
        sequencer = nullptr;
        return "no MIDI input: the ALSA sequencer would not open";
    }
    snd_seq_set_client_name(sequencer, "Quorvelan");
    // WRITE together with SUBS_WRITE lets other clients subscribe their output ports to this port.
    sequencerPort =
        snd_seq_create_simple_port(sequencer, "MIDI in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (config.autoConnect) {
        // New sources announce themselves here; "all" takes them as they come.
        snd_seq_connect_from(sequencer, sequencerPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        connectSources();
    }
    return {};
}

void AlsaDriver::connectSource(int client, int port) {
    // Only subscriptions that succeed are counted; describe reports the number.
    if (snd_seq_connect_from(sequencer, sequencerPort, client, port) == 0) ++connectedSources;
}

void AlsaDriver::connectSources() {
    // "all" anywhere in the list selects every exported readable port, whatever else the list
    // holds.
    const bool all = std::find(config.midiPorts.begin(), config.midiPorts.end(), "all") != config.midiPorts.end();
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // Our own client is skipped so the input port is never connected to itself.
    const int self = snd_seq_client_id(sequencer);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(sequencer, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(sequencer, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // NO_EXPORT ports are private to their client and are left alone even under "all".
            if ((caps & (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)) !=
                    (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ) ||
                (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            const int portId = snd_seq_port_info_get_port(port);
            bool wanted = all;
            for (const std::string& name : config.midiPorts) {
                snd_seq_addr_t address{};
                // Each entry is parsed as an ALSA address. An entry without a colon selects every
                // port of the client it names: "20" takes 20:0 and 20:1, while "20:1" takes only
                // port 1.
                if (snd_seq_parse_address(sequencer, &address, name.c_str()) == 0 && address.client == id &&
                    (address.port == portId || name.find(':') == std::string::npos))
                    wanted = true;
            }
            if (wanted) connectSource(id, portId);
        }
    }
}

// The PCM opens first because the processor is prepared with the rate and period the device
// granted. The threads start last, after every field they read has been set.
bool AlsaDriver::start(AudioProcessor& processor_, std::string& error) {
    processor = &processor_;
    if (!openPcm(error)) return false;
    processor->prepare(rate, period);
    const std::string midiProblem = openSequencer();
    if (!midiProblem.empty()) {
        failure = midiProblem;  // reported by the first poll, audio goes on
    }
    running = true;
    audioThread = std::thread([this] { audioLoop(); });
    // The MIDI thread exists only when the sequencer opened; otherwise the audio thread simply
    // finds the queue empty.
    if (sequencer) midiThread = std::thread([this] { midiLoop(); });
    return true;
}

void AlsaDriver::stop() {
    // Clearing running first lets both loops leave: the audio loop at its next period or write
    // attempt, the MIDI loop within its 100 ms poll timeout. Handles are closed only after the
    // joins. A second call does nothing, since each join and close is guarded.
    running = false;
    if (audioThread.joinable()) audioThread.join();
    if (midiThread.joinable()) midiThread.join();
    if (pcm) {
        // drop discards the queued frames instead of playing them out.
        snd_pcm_drop(pcm);
        snd_pcm_close(pcm);
        pcm = nullptr;
    }
    if (sequencer) {
        snd_seq_close(sequencer);
        sequencer = nullptr;
    }
}

std::string AlsaDriver::poll() {
    // A failure line is returned only once. It comes out when the audio thread failed, when the
    // driver is not running, or when the sequencer is missing, in which case start set the line.
    if (!failure.empty() && !failureReported && (failed.load() || !running.load() || sequencer == nullptr)) {
        failureReported = true;
        return failure;
    }
    return {};
}

std::string AlsaDriver::describe() const {
    if (!pcm) return "ALSA: not open";
    std::string text = "ALSA '" + config.device + "' " + std::to_string(int(rate)) + " Hz, " + std::to_string(period) +
                       " frames; " +
                       (sequencer ? "MIDI from " + std::to_string(connectedSources.load()) +
                                        (connectedSources.load() == 1 ? " source" : " sources")
                                  : std::string("no MIDI input"));
    // The dropped count appears only when it is non-zero.
    if (const auto dropped = droppedEvents.load())
        text += ", " + std::to_string(dropped) + " messages over the queue's limit dropped";
    return text;
}

// Turns the sequencer's decoded events back into MIDI channel messages. Every other event type
// returns false and is not queued. The status byte is the message kind ORed with the channel's low
// four bits, e.g. note on channel 2 → 0x92, and data bytes are clamped into 0..127.
bool AlsaDriver::takeSequencerEvent(const snd_seq_event_t& event, MidiMessage& message) {
    const auto channel = [&](int status, int c) { return static_cast<std::uint8_t>(status | (c & 0x0F)); };
    auto data = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 127)); };
    switch (event.type) {
        case SND_SEQ_EVENT_NOTEON:
            message = {0, channel(0x90, event.data.note.channel), data(event.data.note.note),
                       data(event.data.note.velocity)};
            return true;
        case SND_SEQ_EVENT_NOTEOFF:
            message = {0, channel(0x80, event.data.note.channel), data(event.data.note.note),
                       data(event.data.note.velocity)};
            return true;
        case SND_SEQ_EVENT_KEYPRESS:
            message = {0, channel(0xA0, event.data.note.channel), data(event.data.note.note),
                       data(event.data.note.velocity)};
            return true;
        case SND_SEQ_EVENT_CONTROLLER:
            message = {0, channel(0xB0, event.data.control.channel), data(int(event.data.control.param)),
                       data(event.data.control.value)};
            return true;
        case SND_SEQ_EVENT_PGMCHANGE:
            message = {0, channel(0xC0, event.data.control.channel), data(event.data.control.value), 0};
            return true;
        case SND_SEQ_EVENT_CHANPRESS:
            message = {0, channel(0xD0, event.data.control.channel), data(event.data.control.value), 0};
            return true;
        case SND_SEQ_EVENT_PITCHBEND: {
            // The sequencer's bend runs -8192..8191 around zero. Adding 8192 gives MIDI's 14-bit
            // 0..16383, which is split into low and high 7 bits: 0 → 8192 → bytes 0 and 64; +100 →
            // 8292 → bytes 100 and 64.
            const int value = std::clamp(event.data.control.value + 8192, 0, 16383);
            message = {0, channel(0xE0, event.data.control.channel), static_cast<std::uint8_t>(value & 0x7F),
                       static_cast<std::uint8_t>(value >> 7)};
            return true;
        }
        default: return false;
    }
}

void AlsaDriver::midiLoop() {
    // The poll descriptors are fetched once, and at least one slot is kept even if ALSA reports
    // none.
    const int count = snd_seq_poll_descriptors_count(sequencer, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 1)));
    snd_seq_poll_descriptors(sequencer, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
    while (running) {
        // The 100 ms timeout bounds how long stop waits for this thread. A timeout or error just
        // loops back to recheck running.
        if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
        snd_seq_event_t* event = nullptr;
        // Reads every event already waiting and breaks when nothing more is pending. The thread
        // then goes back to poll, where running is checked, instead of waiting inside event input.
        while (snd_seq_event_input(sequencer, &event) >= 0 && event) {
            MidiMessage message;
            // With "all" and automatic connection, a port-start announcement subscribes the new
            // port at once, unless it is our own. Without that, announcements fall through to
            // takeSequencerEvent and are ignored.
            if (event->type == SND_SEQ_EVENT_PORT_START && config.autoConnect &&
                std::find(config.midiPorts.begin(), config.midiPorts.end(), "all") != config.midiPorts.end()) {
                if (event->data.addr.client != snd_seq_client_id(sequencer))
                    connectSource(event->data.addr.client, event->data.addr.port);
            } else if (takeSequencerEvent(*event, message) && !midiQueue.push(message)) {
                droppedEvents.fetch_add(1, std::memory_order_relaxed);
            }
            if (snd_seq_event_input_pending(sequencer, 0) <= 0) break;
        }
    }
}

void AlsaDriver::audioLoop() {
    // A realtime priority where the user may have one; without it the thread still runs.
    sched_param priority{};
    // The return value is ignored, so if the request is refused the thread keeps its default
    // scheduling.
    priority.sched_priority = 70;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    // The processor renders straight into left and right, which openPcm sized to period.
    float* outputs[2] = {left.data(), right.data()};
    snd_pcm_prepare(pcm);
    while (running) {
        int count = 0;
        MidiMessage message;
        // At most blockEvents.size() messages are taken per period; any more stay in the queue for
        // the next period instead of being lost.
        while (count < static_cast<int>(blockEvents.size()) && midiQueue.pop(message))
            blockEvents[static_cast<std::size_t>(count++)] = message;
        // nullptr is passed because this driver gives the processor no audio input.
        processor->process(blockEvents.data(), count, nullptr, outputs, period);
        for (int i = 0; i < period; ++i) {
            for (int c = 0; c < 2; ++c) {
                // NaN or infinite samples are written as silence, so they never reach the device.
                const float sample = std::isfinite(outputs[c][i]) ? outputs[c][i] : 0.0f;
                const std::size_t at = static_cast<std::size_t>(2 * i + c);
                // The sample at frame i, channel c goes to slot 2i + c, so left and right
                // alternate. Each slot is 4 bytes for float and S32, 2 for S16.
                if (format == SND_PCM_FORMAT_FLOAT_LE) {
                    std::memcpy(interleaved.data() + at * 4, &sample, 4);
                } else if (format == SND_PCM_FORMAT_S32_LE) {
                    const std::int32_t v = toInteger<std::int32_t>(sample, 2147483647.0);
                    std::memcpy(interleaved.data() + at * 4, &v, 4);
                } else {
                    const std::int16_t v = toInteger<std::int16_t>(sample, 32767.0);
                    std::memcpy(interleaved.data() + at * 2, &v, 2);
                }
            }
        }
        const std::uint8_t* from = interleaved.data();
        snd_pcm_sframes_t remaining = period;
        // Bytes per stereo frame: 2 × 2 for S16, 2 × 4 otherwise.
        const int frameBytes = format == SND_PCM_FORMAT_S16_LE ? 4 : 8;
        while (remaining > 0 && running) {
            // writei may accept fewer frames than asked. The pointer and count advance by what was
            // taken, and the rest is retried.
            const snd_pcm_sframes_t written = snd_pcm_writei(pcm, from, static_cast<snd_pcm_uframes_t>(remaining));
            if (written >= 0) {
                remaining -= written;
                from += written * frameBytes;
            } else if (written == -EPIPE || written == -ESTRPIPE || written == -EINTR) {
                if (written != -EINTR) xruns.fetch_add(1);
                if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) break;
            } else if (written != -EAGAIN) {
                failure = std::string("the ALSA device stopped: ") + snd_strerror(static_cast<int>(written));
                failed = true;
                return;
            }
        }
    }
}
