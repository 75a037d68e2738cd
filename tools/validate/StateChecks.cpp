// tools/validate/StateChecks.cpp
#include "tools/validate/StateChecks.h"

#include "tools/validate/CheckRunner.h"
#include "tools/validate/Rig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Each chunk check runs this many random parameter sets. All values are drawn from a generator
// seeded with the option's seed, so a given seed repeats the same sets.
constexpr int kRounds = 4;

using Bytes = std::vector<std::uint8_t>;

// The same phrase for every render that is compared: a chord held, released, then a tail.
std::vector<float> phrase(Rig& rig) {
    // Recording is on only for this phrase, so on a fresh rig the returned tape holds exactly the
    // phrase: 0.4 s with the chord held plus 0.3 s after notes off, in 256-frame blocks.
    rig.record(true);
    rig.chord(0, {45, 57, 60, 64, 69});
    rig.run(0.4, 256);
    rig.allNotesOff();
    rig.run(0.3, 256);
    rig.record(false);
    return rig.recorded();
}

// Sums the squares in double precision. An empty vector gives 0 instead of dividing by zero.
double rms(const std::vector<float>& v) {
    double sum = 0.0;
    for (float s : v) sum += static_cast<double>(s) * s;
    return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
}

// Builds the failure text: a length mismatch, or the first unequal sample with both values and
// both RMS levels.
std::string describeDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return "lengths differ";
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return "first difference at sample " + std::to_string(i) + " (" + std::to_string(a[i]) + " vs " +
                   std::to_string(b[i]) + "), rms " + std::to_string(rms(a)) + " vs " + std::to_string(rms(b));
        }
    }
    return "identical";
}

std::vector<float> parameters(Rig& rig) {
    std::vector<float> values;
    for (int i = 0; i < rig.host().numParams(); ++i) values.push_back(rig.host().getParameter(i));
    return values;
}

// Loads a chunk into a fresh instance of path and renders the phrase.
std::vector<float> renderLoaded(const std::string& path, const Bytes& chunk, bool program,
                                std::vector<float>* values = nullptr) {
    // Every load gets a fresh instance at 44.1 kHz with 256-frame blocks, so nothing from an
    // earlier render carries over into the comparison.
    Rig rig(path, 44100.0, 256);
    rig.host().setChunk(chunk, program);
    if (values) *values = parameters(rig);
    return phrase(rig);
}

std::string firstDifference(const std::vector<float>& want, const std::vector<float>& got) {
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        // Chunks may store plain values: the trip back to normalized can move the last bit.
        if (!(std::fabs(want[i] - got[i]) <= 1e-5f)) {
            return "parameter " + std::to_string(i) + " was " + std::to_string(want[i]) + ", reads " +
                   std::to_string(got[i]);
        }
    }
    // An empty string means equal. The lengths are compared only after the shared prefix has
    // matched.
    return want.size() == got.size() ? "" : "counts differ";
}

std::string chunkRoundTrip(const ValidateOptions& o) {
    {
        // This instance is opened without resuming, only to ask whether chunks exist, and the
        // scope closes it before any round starts.
        Rig probe(o.plugin, 44100.0, 256, false);
        if (!probe.host().hasChunks()) throw CheckSkipped("the plug-in keeps no chunks");
    }
    std::mt19937 random(o.seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    // Whether two fresh instances in the same state render alike at all.
    bool deterministic = true;
    int compared = 0;
    for (int round = 0; round < kRounds; ++round) {
        Bytes programChunk, bankChunk;
        std::vector<float> saved, reference;
        {
            // The source instance is closed at the end of this scope, before its chunks are loaded
            // into other instances.
            Rig source(o.plugin, 44100.0, 256);
            for (int i = 0; i < source.host().numParams(); ++i) source.host().setParameter(i, value(random));
            saved = parameters(source);
            programChunk = source.host().getChunk(true);
            bankChunk = source.host().getChunk(false);
            reference = phrase(source);
        }
        // An empty chunk fails the check at once, before any load is tried.
        if (programChunk.empty() || bankChunk.empty()) throw CheckFailure("getChunk answered an empty chunk");
        std::vector<float> fromProgram, fromBank;
        checkStep("round " + std::to_string(round) + ": loading the chunks");
        const auto a = renderLoaded(o.plugin, programChunk, true, &fromProgram);
        const std::vector<float> b = renderLoaded(o.plugin, bankChunk, false, &fromBank);
        if (firstDifference(saved, fromProgram) != "")
            throw CheckFailure("round " + std::to_string(round) +
                               ", program chunk: " + firstDifference(saved, fromProgram));
        if (firstDifference(saved, fromBank) != "")
            throw CheckFailure("round " + std::to_string(round) + ", bank chunk: " + firstDifference(saved, fromBank));
        // Loads the program chunk a second time. Comparing this render with the first decides
        // whether sample-exact comparisons make sense for this plug-in.
        const auto again = renderLoaded(o.plugin, programChunk, true);
        if (a != again) deterministic = false;
        // The source reached its values through the host's normalized path; the chunks may
        // hold them in another form, so the source is compared by level only.
        for (const std::vector<float>* other : {&b, static_cast<const std::vector<float>*>(&reference)}) {
            // The 1e-9 terms keep a silent render from dividing by zero, and two silent renders
            // give a ratio of 1, which is 0 dB. Example: RMS 0.100 against 0.101 is about 0.086 dB
            // and passes, since the 0.1 dB limit is a ratio near 1.0116.
            const double ratio = (rms(*other) + 1e-9) / (rms(a) + 1e-9);
            if (std::fabs(20.0 * std::log10(ratio)) > 0.1) {
                throw CheckFailure("round " + std::to_string(round) + ": restored state renders at another level (" +
                                   describeDifference(a, *other) + ")");
            }
        }
        // Plug-ins that do not render alike get only the parameter and level checks from here on.
        if (!deterministic) continue;
        if (b != a)
            throw CheckFailure("round " + std::to_string(round) +
                               ", bank chunk against program chunk: " + describeDifference(a, b));
        // Saving and loading again does not drift: after one trip (which may round a value to
        // the stored form) the chunk a loaded instance gives back is the one it got.
        {
            Bytes once;
            {
                Rig loaded(o.plugin, 44100.0, 256);
                loaded.host().setChunk(programChunk, true);
                once = loaded.host().getChunk(true);
            }
            Rig loaded(o.plugin, 44100.0, 256);
            loaded.host().setChunk(once, true);
            const Bytes back = loaded.host().getChunk(true);
            if (back != once) {
                size_t at = 0;
                while (at < back.size() && at < once.size() && back[at] == once[at]) ++at;
                throw CheckFailure("round " + std::to_string(round) +
                                   ": program chunk changes on a second trip, first at byte " + std::to_string(at) +
                                   " of " + std::to_string(once.size()));
            }
        }
        // Each fully checked round adds two sample-identical comparisons: the repeat load against
        // the first, and the bank render against the program render.
        compared += 2;
    }
    return std::to_string(kRounds) + " random parameter sets through program and bank chunks: parameters equal, " +
           (deterministic ? std::to_string(compared) +
                                " renders sample-identical, source within 0.1 dB, chunks stable on a second trip"
                          : std::string("plug-in not deterministic, renders compared by level"));
}

std::string variantsCross(const ValidateOptions& o) {
    if (o.otherVariant.empty()) throw CheckSkipped("no other variant given (--other-variant PATH)");
    // The seed is offset so these parameter sets differ from the chunk check's sets under the same
    // seed.
    std::mt19937 random(o.seed + 17);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    int crossings = 0;
    // Runs both directions, each with a program and a bank chunk, so a full pass reports four
    // crossings.
    for (const auto& [from, to] : {std::pair{o.plugin, o.otherVariant}, std::pair{o.otherVariant, o.plugin}}) {
        Bytes programChunk, bankChunk;
        {
            Rig source(from, 44100.0, 256);
            for (int i = 0; i < source.host().numParams(); ++i) source.host().setParameter(i, value(random));
            programChunk = source.host().getChunk(true);
            bankChunk = source.host().getChunk(false);
        }
        for (bool program : {true, false}) {
            const Bytes& chunk = program ? programChunk : bankChunk;
            std::vector<float> sameValues, otherValues;
            const auto same = renderLoaded(from, chunk, program, &sameValues);
            const auto other = renderLoaded(to, chunk, program, &otherValues);
            // There is no allowance for nondeterminism here. Parameters must agree within 1e-5,
            // and the two renders must match sample for sample.
            if (!firstDifference(sameValues, otherValues).empty() || same != other) {
                throw CheckFailure(std::string(program ? "program" : "bank") + " chunk from " + from +
                                   " loads differently into " + to + ": " + describeDifference(same, other));
            }
            ++crossings;
        }
    }
    return std::to_string(crossings) + " chunks carried between the variants load and render identically";
}

}  // namespace

// Registers both checks under their ids, passing the functions themselves to the runner.
void StateChecks::addTo(CheckRunner& runner) {
    runner.add("state.chunks", chunkRoundTrip);
    runner.add("state.variants", variantsCross);
}
