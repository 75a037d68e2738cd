// tests/standalone-jack/StandaloneRig.h: what the program's tests run it with: a private JACK
// server on the dummy driver, the program as a child process with a HOME of its own, and two
// JACK clients of ours: one plays timed MIDI notes, one records the program's outputs.
#pragma once

#include <jack/jack.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace standalonetest {

struct TimedNote {
    double startSeconds;
    double lengthSeconds;
    int note;
    int velocity = 100;
};

// A program file (.fxp, parameter form) named "Test Sine": a plain patch on one sine
// oscillator, so a note's pitch reads from its zero crossings.
void writeSineProgram(const std::string& path);
// A fresh folder; HOME and XDG_CONFIG_HOME of the program point inside it.
std::string scratchDir();
std::string readText(const std::string& path);
bool fileExists(const std::string& path);

// jackd -d dummy under a name of its own; JACK_DEFAULT_SERVER is set for this process and its
// children while it lives.
class JackServer {
public:
    // synchronous: the server waits for every client each cycle (jackd -S), so a busy machine
    // delays cycles instead of dropping a late client's; what is recorded is then every frame.
    // name: empty for a fresh one; a server stopped before may be started again under its name.
    // realtime: the server and its clients' process threads run under SCHED_FIFO, as a live
    // setup runs them; only where this process may use it (see realtimeAvailable).
    explicit JackServer(int periodFrames = 256, bool synchronous = true, int rateHz = 48000,
                        const std::string& name = "", bool realtime = false);
    ~JackServer();
    bool running() const { return pid > 0 && ready; }
    const std::string& name() const { return serverName; }
    std::string log() const;
    // The cycles in which the server found the client named clientName late (its process
    // callback not finished when the next cycle began), from the server's log after the byte
    // offset `from` (log().size() at the start of what is measured). The dummy driver's own
    // late wake-ups, which a virtual machine has even under realtime scheduling, are not counted.
    std::size_t lateCycles(const std::string& clientName, std::size_t from = 0) const;
    // Whether a thread of this process may take realtime (SCHED_FIFO) scheduling: root, or an
    // RLIMIT_RTPRIO above zero, and a kernel and container that allow it.
    static bool realtimeAvailable();

private:
    pid_t pid = -1;
    bool ready = false;
    std::string serverName, logPath;
};

// A JACK client of ours, named "qvworker" while it lives, that spends kWorkSeconds of each cycle
// computing, about what the program's cycle costs here: the server's late cycles for it are what
// the machine itself costs a client that works (a timer-driven server that wakes late runs
// cycles back to back, and a kernel without preemption, under load, delays even realtime
// threads by milliseconds).
class WorkingClient {
public:
    WorkingClient();
    ~WorkingClient();
    WorkingClient(const WorkingClient&) = delete;
    WorkingClient& operator=(const WorkingClient&) = delete;
    bool active() const { return client != nullptr; }
    static constexpr double kWorkSeconds = 200e-6;  // the program's cycle here: 0.1-0.3 ms

private:
    jack_client_t* client = nullptr;
};

// The program as a child process; its stderr goes to a file.
class ProgramRun {
public:
    ProgramRun(const std::string& home, const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    ~ProgramRun();
    // Polls the server until the program's ports exist; false after timeoutSeconds.
    bool waitForPorts(double timeoutSeconds = 15.0) const;
    // SIGTERM, then waits; returns the exit status (-1 when it had to be killed).
    int stop(double timeoutSeconds = 15.0);
    bool exited();  // without stopping it
    std::string errors() const { return readText(errPath); }

private:
    pid_t pid = -1;
    std::string errPath;
};

// Plays notes into every program that auto-connects (our MIDI output is an ordinary source) and
// records Quorvelan:out_left/out_right, both from the same JACK cycle on.
class JackRig {
public:
    JackRig(std::vector<TimedNote> notes, double recordSeconds);
    ~JackRig();
    bool open(std::string& error);
    // Waits until the program has connected to our MIDI output.
    bool waitForMidiConnection(double timeoutSeconds = 10.0);
    // Starts at the next cycle, returns when the recording is complete (or false on timeout).
    bool play(double timeoutSeconds = 60.0) {
        start();
        return waitDone(timeoutSeconds);
    }
    void start() { armed = true; }
    bool waitDone(double timeoutSeconds = 60.0);
    const std::vector<float>& left() const { return recordLeft; }
    const std::vector<float>& right() const { return recordRight; }
    int sampleRate() const { return rate; }
    std::uint64_t xrunsWhileRecording() const { return xrunsDuringRecording.load(); }

private:
    static int senderProcess(jack_nframes_t frames, void* self);
    static int recorderProcess(jack_nframes_t frames, void* self);
    static int xrun(void* self);

    struct Event {
        std::int64_t frame;
        unsigned char bytes[3];
    };
    std::vector<TimedNote> notes;
    std::vector<Event> events;
    double recordSeconds;
    int rate = 0;
    jack_client_t* sender = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* inputs[2] = {nullptr, nullptr};
    std::vector<float> recordLeft, recordRight;
    std::atomic<bool> armed{false};
    std::atomic<std::int64_t> startFrame{-1};
    std::atomic<std::int64_t> recorded{0};
    std::atomic<std::uint64_t> xrunsDuringRecording{0};
    std::size_t nextEvent = 0;
};

}  // namespace standalonetest
