// tests/standalone-jack/StandaloneRig.cpp: server, program and our two clients.
#include "StandaloneRig.h"

#include "tools/render/FxFile.h"

#include <jack/midiport.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace standalonetest {
namespace {

// Blocks the calling thread for a fractional number of seconds, the step every polling loop below
// waits between checks.
void sleepSeconds(double s) {
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

// Seconds on the steady clock, which only moves forward, so the timeouts here measure elapsed time
// whatever the wall clock does.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Swallows JACK's error messages while the constructor probes a server that may not accept clients
// yet.
void quiet(const char*) {}

// JackNoStartServer makes a failed open return null instead of starting a default server; the
// status is not inspected.
jack_client_t* openClient(const char* name) {
    jack_status_t status{};
    return jack_client_open(name, JackNoStartServer, &status);
}

}  // namespace

// A plain patch on one sine oscillator (normalized values in the parameter table's order), so
// the pitch of a note reads from its zero crossings.
const std::vector<float> kSinePatch = {
    1.0f, 0.5f,   0.5f, 1.0f, 0.0f,              // Wave1 Sine, Tune1 0, Fine1 0, PW1 50, PWM1 0
    0.0f, 0.5f,   0.5f, 1.0f, 0.0f,              // oscillator 2, silent below
    0.0f, 0.5f,   0.5f, 1.0f, 0.0f,              // oscillator 3
    0.7f, 0.0f,   0.0f, 0.0f, 0.0f,              // VibRate, VibDepth 0, Glide, Analog 0, VibWheel 0
    0.5f, 0.0f,   0.0f, 0.0f, 0.0f, 0.0f,        // Mix1 100, the other sources 0
    0.0f, 0.0f,   0.5f,                          // VCA clean, no velocity, amount 100
    0.0f, 0.3f,   1.0f, 0.3f,                    // VCA envelope: 1 ms attack, sustain 1
    0.0f, 0.5f,   0.5f,                          // chorus off
    1.0f, 0.0f,   0.7f, 0.0f, 0.5f, 0.0f, 0.5f,  // filter 1 off
    0.0f, 0.333f, 0.0f,                          // distortion off
    1.0f, 0.0f,   0.7f, 0.0f, 0.5f, 0.0f, 0.5f,  // filter 2 off
    0.0f, 0.3f,   0.0f, 0.3f,                    // filter envelope
    0.0f, 0.7f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f,  // LFO depths 0
    0.0f, 0.3f,   1.0f, 0.3f,                    // mod envelope
    0.5f, 0.5f,   0.5f, 0.5f, 0.5f, 0.5f,        // mod depths 0
    1.0f, 0.0f,   0.0f, 0.0f,                    // 12 voices, poly
    0.0f, 0.0f,   0.0f, 0.0f, 0.0f,              // chord slots off
    0.0f, 0.0f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

// The fxp's declared parameter count is taken from the same vector as its values, so the two
// always agree.
void writeSineProgram(const std::string& path) {
    FxPreset preset;
    preset.fxId = 0x31373678;  // "176x", the identifier of the program's instrument
    preset.fxVersion = 1000;
    preset.name = "Test Sine";
    preset.params = kSinePatch;
    preset.count = static_cast<std::int32_t>(kSinePatch.size());
    const auto bytes = FxFile::build(preset);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; an empty string
// means no folder was made.
std::string scratchDir() {
    char pattern[] = "/tmp/qv-standalone-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return {};
    const std::string dir = made;
    ::mkdir((dir + "/home").c_str(), 0700);
    return dir;
}

// A missing or unreadable file gives an empty string, because the failed stream's iterator already
// equals the end iterator.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// True for any entry stat can reach, directories included.
bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The counter keeps names apart when one test process makes several servers: the second unnamed
// server made by process 4242 is "qvtest-4242-2", and it logs to /tmp/qvtest-4242-2.log.
JackServer::JackServer(int periodFrames, bool synchronous, int rateHz, const std::string& name, bool realtime) {
    static int counter = 0;
    serverName = name.empty() ? "qvtest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) : name;
    logPath = "/tmp/" + serverName + ".log";
    // Made before the fork: the child only redirects its output and runs jackd.
    const std::string rate = std::to_string(rateHz), period = std::to_string(periodFrames);
    // The pointers refer to serverName, rate and period; the child's copy of memory keeps them
    // valid up to execvp, and the trailing null ends the argument list.
    std::vector<const char*> args = {"jackd", realtime ? "--realtime" : "--no-realtime"};
    if (synchronous) args.push_back("-S");
    for (const char* a : {"-n", serverName.c_str(), "-d", "dummy", "-r", rate.c_str(), "-p", period.c_str()})
        args.push_back(a);
    args.push_back(nullptr);
    pid = ::fork();
    if (pid == 0) {
        // Gone with the test: a test that dies without unwinding (an X error ends it at once)
        // must not leave a child holding its output open, which keeps CTest waiting.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execvp("jackd", const_cast<char* const*>(args.data()));
        // Reached only when exec fails; _exit leaves at once, without running the parent's atexit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    // Fork failed: ready stays false, so running() reports false and the destructor has no child
    // to stop.
    if (pid < 0) return;
    ::setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
    jack_set_error_function(quiet);
    // Every 0.1 s for up to 15 s, a probe client is opened; the first success marks the server
    // ready. A jackd that has already exited is reaped here, and pid becomes -1 so the destructor
    // does not signal it.
    for (double until = now() + 15.0; now() < until && !ready;) {
        sleepSeconds(0.1);
        if (jack_client_t* probe = openClient("qvprobe")) {
            jack_client_close(probe);
            ready = true;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
    }
    // Restores JACK's default error reporting once probing is over.
    jack_set_error_function(nullptr);
}

// jackd gets about 5 s (100 polls of 50 ms) to leave after SIGTERM; then SIGKILL and a blocking
// wait reap it in any case.
JackServer::~JackServer() {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) sleepSeconds(0.05);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::unsetenv("JACK_DEFAULT_SERVER");
    std::remove(logPath.c_str());
}

std::string JackServer::log() const {
    return readText(logPath);
}

std::size_t JackServer::lateCycles(const std::string& clientName, std::size_t from) const {
    const std::string text = log();
    std::size_t count = 0;
    // The engine's two words for a client that missed its cycle.
    for (const std::string& pattern : {"client = " + clientName + " was not finished",
                                       "client " + clientName + " finished after current callback"}) {
        // The start is clamped to the text length, so an offset past the end finds nothing.
        // Searching again from at + 1 counts each occurrence once. Both phrases add to the same
        // total.
        for (std::size_t at = text.find(pattern, std::min(from, text.size())); at != std::string::npos;
             at = text.find(pattern, at + 1))
            ++count;
    }
    return count;
}

WorkingClient::WorkingClient() {
    client = openClient("qvworker");
    if (!client) return;
    // The lambda captures nothing, so it converts to the plain function pointer JACK expects. It
    // ignores the frame count and always spends the same time per cycle.
    jack_set_process_callback(
        client,
        [](jack_nframes_t, void*) {
            const double until = now() + kWorkSeconds;
            // Spins instead of sleeping, so the process thread really occupies the CPU for the
            // whole interval.
            while (now() < until) {}
            return 0;
        },
        nullptr);
    // A client that cannot be activated is closed, leaving active() false.
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        client = nullptr;
    }
}

WorkingClient::~WorkingClient() {
    if (client) jack_client_close(client);
}

bool JackServer::realtimeAvailable() {
    // Tried on a thread of its own, so that the caller's scheduling is left as it was.
    bool granted = false;
    // Priority 1 is the lowest SCHED_FIFO level. The setting dies with the probe thread, and
    // join() orders its write of granted before the read below.
    std::thread probe([&granted] {
        sched_param param{};
        param.sched_priority = 1;
        granted = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return granted;
}

ProgramRun::ProgramRun(const std::string& home, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    // The timestamp in the name keeps successive runs in the same home from overwriting each
    // other's stderr file.
    errPath = home + "/program-" + std::to_string(now()) + ".err";
    pid = ::fork();
    if (pid == 0) {
        // Gone with the test: a test that dies without unwinding (an X error ends it at once)
        // must not leave a child holding its output open, which keeps CTest waiting.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Only stderr is redirected; stdout stays the test's own.
        if (fd >= 0) ::dup2(fd, 2);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        // These entries are applied after HOME and XDG_CONFIG_HOME, so they can override them.
        // putenv keeps the pointer, and the strings stay alive until execv copies the environment.
        for (const std::string& pair : env) ::putenv(const_cast<char*>(pair.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(QV_STANDALONE_EXE));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(QV_STANDALONE_EXE, argv.data());
        _exit(127);
    }
}

ProgramRun::~ProgramRun() {
    if (pid > 0) stop(5.0);
}

// A child that has ended is reaped once; pid becomes -1, so later calls return true and stop()
// returns -1.
bool ProgramRun::exited() {
    if (pid <= 0) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return true;
    }
    return false;
}

bool ProgramRun::waitForPorts(double timeoutSeconds) const {
    jack_client_t* probe = openClient("qvportprobe");
    if (!probe) return false;
    bool found = false;
    // Polls every 0.1 s for midi_in and out_right. out_left is not looked up.
    for (double until = now() + timeoutSeconds; now() < until && !found;) {
        jack_port_t* port = jack_port_by_name(probe, "Quorvelan:midi_in");
        found = port != nullptr && jack_port_by_name(probe, "Quorvelan:out_right") != nullptr;
        if (!found) sleepSeconds(0.1);
    }
    jack_client_close(probe);
    return found;
}

// Returns the exit code of a normal exit within the timeout. A child ended by a signal, SIGTERM's
// default action included, or killed after the timeout gives -1.
int ProgramRun::stop(double timeoutSeconds) {
    if (pid <= 0) return -1;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (double until = now() + timeoutSeconds; now() < until;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        sleepSeconds(0.05);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    pid = -1;
    return -1;
}

JackRig::JackRig(std::vector<TimedNote> notes_, double recordSeconds_)
    : notes(std::move(notes_)),
      recordSeconds(recordSeconds_) {}

JackRig::~JackRig() {
    if (sender) jack_client_close(sender);
    if (recorder) jack_client_close(recorder);
}

// Ports and callbacks are set up before activation, and the program's outputs are connected only
// after it; they must already exist, hence waitForPorts first.
bool JackRig::open(std::string& error) {
    sender = openClient("qvsender");
    recorder = openClient("qvrecorder");
    if (!sender || !recorder) {
        error = "our test clients could not join the server";
        return false;
    }
    rate = static_cast<int>(jack_get_sample_rate(sender));
    for (const TimedNote& n : notes) {
        // Seconds become frames rounded to nearest: at 48000 Hz, a note at 0.5 s lasting 0.25 s
        // gives note-on at frame 24000 and note-off at 36000, both on MIDI channel 1.
        const auto on = static_cast<std::int64_t>(n.startSeconds * rate + 0.5);
        const auto off = static_cast<std::int64_t>((n.startSeconds + n.lengthSeconds) * rate + 0.5);
        events.push_back({on, {0x90, static_cast<unsigned char>(n.note), static_cast<unsigned char>(n.velocity)}});
        events.push_back({off, {0x80, static_cast<unsigned char>(n.note), 0}});
    }
    // The sort is stable, so events on the same frame keep the order they were pushed in, notes in
    // vector order with each on before its off.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // The buffers are sized and zeroed before activation, so the process callbacks never allocate:
    // 2.0 s at 48000 Hz gives 96000 samples per side.
    const auto total = static_cast<std::size_t>(recordSeconds * rate);
    recordLeft.assign(total, 0.0f);
    recordRight.assign(total, 0.0f);
    midiOut = jack_port_register(sender, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    inputs[0] = jack_port_register(recorder, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    inputs[1] = jack_port_register(recorder, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(sender, senderProcess, this);
    jack_set_process_callback(recorder, recorderProcess, this);
    jack_set_xrun_callback(recorder, xrun, this);
    if (jack_activate(sender) != 0 || jack_activate(recorder) != 0) {
        error = "our test clients could not start";
        return false;
    }
    if (jack_connect(recorder, "Quorvelan:out_left", "qvrecorder:in_left") != 0 ||
        jack_connect(recorder, "Quorvelan:out_right", "qvrecorder:in_right") != 0) {
        error = "cannot connect the program's outputs to our recorder";
        return false;
    }
    return true;
}

bool JackRig::waitForMidiConnection(double timeoutSeconds) {
    for (double until = now() + timeoutSeconds; now() < until;) {
        // The program makes this connection itself, so the rig can only wait for it, every 50 ms.
        if (jack_port_connected_to(midiOut, "Quorvelan:midi_in")) return true;
        sleepSeconds(0.05);
    }
    return false;
}

bool JackRig::waitDone(double timeoutSeconds) {
    for (double until = now() + timeoutSeconds; now() < until;) {
        // Complete once the recorder's frame count reaches the buffer length.
        if (recorded.load() >= static_cast<std::int64_t>(recordLeft.size())) return true;
        sleepSeconds(0.05);
    }
    return false;
}

int JackRig::senderProcess(jack_nframes_t frames, void* self) {
    auto* rig = static_cast<JackRig*>(self);
    void* buffer = jack_port_get_buffer(rig->midiOut, frames);
    // Cleared every cycle, armed or not, so no event is sent twice.
    jack_midi_clear_buffer(buffer);
    if (!rig->armed.load()) return 0;
    const std::int64_t cycle = jack_last_frame_time(rig->sender);
    std::int64_t expected = -1;
    // Only the first armed cycle replaces -1 with its frame time; later cycles fail the exchange
    // and keep that start.
    rig->startFrame.compare_exchange_strong(expected, cycle);
    const std::int64_t offset = cycle - rig->startFrame.load();
    // Sends every event due before the end of this cycle at its place within it. With a period of
    // 256 and offset 512, an event at frame 600 goes out at 88. An overdue event is clamped to 0.
    while (rig->nextEvent < rig->events.size() && rig->events[rig->nextEvent].frame < offset + frames) {
        const Event& e = rig->events[rig->nextEvent++];
        jack_midi_event_write(buffer, static_cast<jack_nframes_t>(std::max<std::int64_t>(0, e.frame - offset)), e.bytes,
                              3);
    }
    return 0;
}

int JackRig::recorderProcess(jack_nframes_t frames, void* self) {
    auto* rig = static_cast<JackRig*>(self);
    const std::int64_t start = rig->startFrame.load();
    // Nothing is recorded until the sender has fixed the start frame.
    if (start < 0) return 0;
    const std::int64_t offset = static_cast<std::int64_t>(jack_last_frame_time(rig->recorder)) - start;
    const auto* l = static_cast<const float*>(jack_port_get_buffer(rig->inputs[0], frames));
    const auto* r = static_cast<const float*>(jack_port_get_buffer(rig->inputs[1], frames));
    const auto total = static_cast<std::int64_t>(rig->recordLeft.size());
    for (jack_nframes_t i = 0; i < frames; ++i) {
        const std::int64_t at = offset + i;
        // Frames before the start or past the buffer are dropped, and the buffer keeps zeros where
        // no cycle wrote.
        if (at < 0 || at >= total) continue;
        rig->recordLeft[static_cast<std::size_t>(at)] = l[i];
        rig->recordRight[static_cast<std::size_t>(at)] = r[i];
    }
    // A running count of frames covered: total 96000, offset 95872 and 256 frames give 96000,
    // which ends waitDone.
    rig->recorded = std::min(total, offset + static_cast<std::int64_t>(frames));
    return 0;
}

int JackRig::xrun(void* self) {
    auto* rig = static_cast<JackRig*>(self);
    // Counts only xruns between the start and a complete recording.
    if (rig->startFrame.load() >= 0 && rig->recorded.load() < static_cast<std::int64_t>(rig->recordLeft.size()))
        rig->xrunsDuringRecording.fetch_add(1);
    return 0;
}

}  // namespace standalonetest
