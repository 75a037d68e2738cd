// resources/demo/DemoSong.cpp: writes the demo song as a Standard MIDI File (format 1).
// About 37 s in A minor: a pad, poly brass chords over their bass notes, a mono bass line with
// slides, a mono lead that glides, and the pad again to close under a slower tempo. The
// synthesizer plays one program at a time, so each section starts with a program change.
// Usage: quorvelan-demo-song OUT.mid
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTicksPerBeat = 480;

// Factory programs the sections use.
constexpr int kPad = 46;    // "Warm Pad"
constexpr int kBass = 8;    // "Square Bass": mono, legato glide
constexpr int kLead = 29;   // "Saw Lead": mono, legato glide
constexpr int kBrass = 70;  // "Brass Section"

struct Event {
    std::int64_t tick;
    int order;  // keeps note-offs before note-ons at the same tick
    std::vector<std::uint8_t> bytes;
};

class Track {
public:
    explicit Track(int channel) : channel(channel) {}

    void note(double beat, double beats, int key, int velocity) {
        add(beat, 1,
            {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
             static_cast<std::uint8_t>(velocity)});
        add(beat + beats, 0, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
    }
    void chord(double beat, double beats, std::initializer_list<int> keys, int velocity) {
        for (int key : keys) note(beat, beats, key, velocity);
    }
    void program(double beat, int number) {
        add(beat, 0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(number)});
    }
    void controller(double beat, int number, int value) {
        add(beat, 0,
            {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number),
             static_cast<std::uint8_t>(value)});
    }
    // A controller moving in quarter-beat steps.
    void ramp(double beat, double beats, int number, int from, int to) {
        const int steps = static_cast<int>(beats * 4);
        for (int i = 0; i <= steps; ++i) controller(beat + i * 0.25, number, from + (to - from) * i / steps);
    }
    void bend(double beat, int value) {  // -8192..8191
        const int v = value + 8192;
        add(beat, 0,
            {static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(v & 0x7F),
             static_cast<std::uint8_t>(v >> 7)});
    }
    void tempo(double beat, double bpm) {
        const auto micros = static_cast<std::uint32_t>(60000000.0 / bpm);
        add(beat, 0,
            {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16), static_cast<std::uint8_t>(micros >> 8),
             static_cast<std::uint8_t>(micros)});
    }

    // The MTrk chunk, with running status where the status repeats.
    std::vector<std::uint8_t> chunk() {
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<std::uint8_t> body;
        std::int64_t last = 0;
        std::uint8_t running = 0;
        for (const Event& e : events) {
            lengthValue(body, static_cast<std::uint32_t>(e.tick - last));
            last = e.tick;
            const bool channelMessage = e.bytes[0] < 0xF0;
            const std::size_t from = channelMessage && e.bytes[0] == running ? 1 : 0;
            running = channelMessage ? e.bytes[0] : 0;
            body.insert(body.end(), e.bytes.begin() + static_cast<std::ptrdiff_t>(from), e.bytes.end());
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k'};
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(body.size() >> shift));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    void add(double beat, int order, std::vector<std::uint8_t> bytes) {
        events.push_back({static_cast<std::int64_t>(beat * kTicksPerBeat + 0.5), order, std::move(bytes)});
    }
    static void lengthValue(std::vector<std::uint8_t>& out, std::uint32_t v) {
        std::uint8_t groups[4];
        int n = 0;
        do {
            groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v && n < 4);
        while (n-- > 0) out.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
    }

    int channel;
    std::vector<Event> events;
};

double bar(int number) {
    return (number - 1) * 4.0;
}  // first beat of a bar, counting from 1

void writePad(Track& t) {
    t.program(bar(1), kPad);
    t.chord(bar(1), 4, {45, 57, 60, 64, 69}, 80);     // Am
    t.chord(bar(2), 4, {41, 57, 60, 65}, 76);         // F
    t.chord(bar(3), 4, {48, 55, 60, 64, 67}, 78);     // C
    t.chord(bar(4), 3.75, {43, 55, 59, 62, 67}, 74);  // G
    // The close, under the slower tempo.
    t.program(bar(15), kPad);
    t.chord(bar(15), 4, {33, 45, 57, 60, 64, 71}, 84);  // Am(add9)
}

void writeBrass(Track& t) {
    t.program(bar(5), kBrass);
    const int chords[4][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};
    const int roots[4] = {45, 41, 48, 43};
    for (int b = 0; b < 4; ++b) {
        const double at = bar(5 + b);
        const int* c = chords[b];
        for (double hit : {0.0, 1.5, 3.0}) {
            const double length = (b == 3 && hit == 3.0) ? 0.9 : 0.45;
            t.chord(at + hit, length, {c[0], c[1], c[2]}, hit == 0.0 ? 104 : 92);
        }
        t.note(at, 1.75, roots[b], 100);
        t.note(at + 2.0, 1.5, roots[b], 90);
    }
}

void writeBass(Track& t) {
    t.program(bar(9), kBass);
    // Eighth notes; a slide marks a note held into the next, which then glides.
    struct Step {
        int key;
        bool slide;
    };
    const Step line[16] = {{33, false}, {33, false}, {45, false}, {33, false}, {36, false}, {33, false},
                           {43, true},  {45, false}, {29, false}, {29, false}, {41, false}, {29, false},
                           {31, false}, {43, true},  {44, true},  {45, false}};
    for (int i = 0; i < 16; ++i) {
        const double at = bar(9) + i * 0.5;
        t.note(at, line[i].slide ? 0.6 : 0.4, line[i].key, i % 2 == 0 ? 110 : 90);
    }
}

void writeLead(Track& t) {
    t.program(bar(11), kLead);
    // Beats and keys; every note runs a little into the next, so the mono voice glides.
    struct Step {
        double beats;
        int key;
    };
    const Step melody[] = {{1.5, 76}, {0.5, 74}, {1, 72},   {1, 74}, {2, 76}, {1, 79}, {1, 81},
                           {1, 81},   {0.5, 79}, {0.5, 76}, {1, 74}, {1, 72}, {1, 74}, {3, 76}};
    double at = bar(11);
    const std::size_t count = sizeof melody / sizeof melody[0];
    for (std::size_t i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        t.note(at, melody[i].beats + (last ? -0.25 : 0.1), melody[i].key, 100);
        at += melody[i].beats;
    }
    t.ramp(bar(12), 2, 1, 0, 90);  // vibrato swells on the long E
    t.controller(bar(12) + 2.25, 1, 0);
    t.ramp(bar(14) + 1, 2.5, 1, 0, 100);
    t.bend(bar(14) + 3.25, -1500);  // a small fall at the end
    t.bend(bar(14) + 3.9, 0);
    t.controller(bar(14) + 3.9, 1, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvelan-demo-song OUT.mid\n");
        return 2;
    }
    Track conductor(0), pad(0), brass(1), bass(2), lead(3);
    conductor.tempo(0, 100);
    conductor.tempo(bar(15), 80);
    writePad(pad);
    writeBrass(brass);
    writeBass(bass);
    writeLead(lead);

    std::vector<std::uint8_t> file = {'M',
                                      'T',
                                      'h',
                                      'd',
                                      0,
                                      0,
                                      0,
                                      6,
                                      0,
                                      1,
                                      0,
                                      5,
                                      static_cast<std::uint8_t>(kTicksPerBeat >> 8),
                                      static_cast<std::uint8_t>(kTicksPerBeat & 0xFF)};
    for (Track* t : {&conductor, &pad, &brass, &bass, &lead}) {
        const auto chunk = t->chunk();
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "quorvelan-demo-song: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
