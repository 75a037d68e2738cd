// tests/standalone/SessionStoreTest.cpp: the session files under the cases that lose people's
// sounds: a damaged or unreadable file, a missing folder, a folder that cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "standalone/SessionStore.h"

namespace {

constexpr std::int32_t kId = 0x31373678;  // "176x"

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string, which is
// why the permission cases restore a mode before comparing contents.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this a constructor call rather than a
    // function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates or truncates the file. An empty string leaves an empty file, which is the "empty" case
// below.
void writeAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

class SessionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so once it succeeds, pattern holds the
        // unique folder name.
        char pattern[] = "/tmp/qv-session-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // Reachable for the unprivileged child of the permission cases.
        ::chmod(root.c_str(), 0777);
    }
    void TearDown() override {
        // Owner permissions are restored recursively before removing, because the permission cases
        // leave a file with mode 0 and a folder with mode 0500 behind. Errors from chmod are
        // discarded, and the status checked is that of rm, the last command.
        const std::string command = "chmod -R u+rwx '" + root + "' 2>/dev/null; rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // File modes mean nothing to root: the permission cases run in a child that has dropped to
    // an ordinary user. The body returns an empty string on success, else what went wrong.
    void runUnprivileged(const std::function<std::string()>& body) {
        // Privileges are dropped in a forked child, so the test process keeps its own identity for
        // the remaining tests.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only a root process drops privileges. The group goes first because once the user id
            // is no longer root, setgid would be refused. Exit code 3 is kept for a failed drop,
            // so the parent can tell it from a failed body.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
            ::umask(022);
            // gtest assertions made in the child would not reach the parent's report, so the body
            // reports failure through its returned string and the exit code.
            const std::string failure = body();
            if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
            // _exit ends the child without running the parent's exit handlers or gtest's teardown.
            // The message has already gone to unbuffered stderr.
            _exit(failure.empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal fails here instead of being read as an exit code.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop to an ordinary user";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "see the message above";
    }

    std::string root;
    // Arbitrary bytes that include 0 and 255, so a round trip that treated the bank as text or
    // trimmed it would show.
    const std::vector<std::uint8_t> bank{'Q', 'V', 'b', 'k', 1, 2, 3, 4, 0, 255};
};

TEST_F(SessionStoreTest, SaveCreatesMissingFoldersAndLoadsBack) {
    // The folder and its two parents do not exist yet. Loading reports Missing with no problem
    // text, and save has to create the whole chain.
    SessionStore store(root + "/config/deeper/quorvelan", kId, 1000);
    EXPECT_EQ(store.loadState().status, SessionState::Outcome::Missing);
    EXPECT_TRUE(store.problem().empty());
    SessionSettings settings;
    settings.channel = 7;
    ASSERT_TRUE(store.save(bank, 42, settings)) << store.problem();

    // A second store on the same folder can only see what reached the disk, not anything held in
    // the first store.
    SessionStore again(root + "/config/deeper/quorvelan", kId, 1000);
    const SessionState state = again.loadState();
    ASSERT_EQ(state.status, SessionState::Outcome::Loaded) << again.problem();
    EXPECT_EQ(state.bank, bank);
    EXPECT_EQ(state.currentProgram, 42);
    EXPECT_EQ(again.loadSettings().channel, 7);
}

TEST_F(SessionStoreTest, AnUnusableFileIsReportedInOneLineAndKept) {
    struct Case {
        const char* what;
        std::string content;
        // Set where the store's own framing accepts the file and only the instrument refuses it;
        // the test then reports that refusal through rejectState.
        bool rejectedByInstrument;
    };
    SessionStore writer(root + "/good", kId, 1000);
    ASSERT_TRUE(writer.save(bank, 3, SessionSettings{}));
    const std::string good = readAll(writer.statePath());
    // A store with a different id writes a well-framed file that the kId store must treat as not
    // its own.
    SessionStore otherPlugin(root + "/other", 0x41424344, 1000);
    ASSERT_TRUE(otherPlugin.save(bank, 0, SessionSettings{}));
    const Case cases[] = {
        {"garbage", "not a bank at all", false},
        {"truncated", good.substr(0, good.size() - 4), false},
        {"empty", "", false},
        {"another plug-in's bank", readAll(otherPlugin.statePath()), false},
        {"framing fine, contents refused", good, true},
    };
    for (const Case& c : cases) {
        // The pointer difference gives the case index 0 to 4: one fresh folder per case, so kept
        // copies from earlier cases cannot collide.
        const std::string folder = root + "/case-" + std::to_string(&c - cases);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        SessionStore store(folder, kId, 1000);
        writeAll(store.statePath(), c.content);
        const SessionState state = store.loadState();
        if (c.rejectedByInstrument) {
            ASSERT_EQ(state.status, SessionState::Outcome::Loaded) << c.what;
            // After a Loaded result, the instrument's refusal goes through rejectState, and from
            // here on the store must behave as in the Damaged cases.
            store.rejectState("the instrument could not read it");
        } else {
            EXPECT_EQ(state.status, SessionState::Outcome::Damaged) << c.what;
        }
        // The problem must name the file's path, say that a factory bank is used instead, and fit
        // on one line.
        EXPECT_NE(store.problem().find(store.statePath()), std::string::npos) << c.what << ": " << store.problem();
        EXPECT_NE(store.problem().find("factory bank"), std::string::npos) << store.problem();
        EXPECT_EQ(store.problem().find('\n'), std::string::npos) << store.problem();
        EXPECT_EQ(readAll(store.statePath()), c.content) << c.what << ": reading must not touch the file";

        // Saving the new session keeps the user's file, byte for byte, beside it.
        ASSERT_TRUE(store.save(bank, 1, SessionSettings{})) << store.problem();
        EXPECT_EQ(readAll(store.statePath() + ".damaged"), c.content) << c.what;
        // A third store on the folder loads the bank just saved, not the kept copy.
        EXPECT_EQ(SessionStore(folder, kId, 1000).loadState().bank, bank) << c.what;
        // A second damaged file does not replace the first one kept.
        writeAll(store.statePath(), "damaged again");
        SessionStore later(folder, kId, 1000);
        // The new damaged file must go to ".damaged-2", since ".damaged" already holds this case's
        // first bytes.
        EXPECT_EQ(later.loadState().status, SessionState::Outcome::Damaged);
        ASSERT_TRUE(later.save(bank, 1, SessionSettings{}));
        EXPECT_EQ(readAll(store.statePath() + ".damaged"), c.content) << c.what;
        EXPECT_EQ(readAll(store.statePath() + ".damaged-2"), "damaged again") << c.what;
    }
}

TEST_F(SessionStoreTest, AnUnreadableFileIsKept) {
    const std::string folder = root + "/unreadable";
    runUnprivileged([&]() -> std::string {
        if (::mkdir(folder.c_str(), 0700) != 0) return "mkdir";
        SessionStore store(folder, kId, 1000);
        writeAll(store.statePath(), "secret sound");
        ::chmod(store.statePath().c_str(), 0);
        // With mode 0 only root could read the file, which is why this runs unprivileged. The
        // store must report it as Damaged, saying it "cannot be read".
        if (store.loadState().status != SessionState::Outcome::Damaged) return "unreadable not reported";
        if (store.problem().find("cannot be read") == std::string::npos) return "problem: " + store.problem();
        if (!store.save(bank, 0, SessionSettings{})) return "save failed: " + store.problem();
        ::chmod((store.statePath() + ".damaged").c_str(), 0600);
        // The kept copy still has mode 0, so it was given 0600 first; otherwise readAll would
        // return an empty string.
        if (readAll(store.statePath() + ".damaged") != "secret sound") return "the user's file was lost";
        return {};
    });
}

TEST_F(SessionStoreTest, AReadOnlyFolderFailsTheSaveAndKeepsEveryFile) {
    const std::string folder = root + "/readonly";
    runUnprivileged([&]() -> std::string {
        if (::mkdir(folder.c_str(), 0700) != 0) return "mkdir";
        SessionStore store(folder, kId, 1000);
        // The first save happens while the folder is still writable and sets program 5, which the
        // reader below must still get.
        if (!store.save(bank, 5, SessionSettings{})) return "first save: " + store.problem();
        const std::string before = readAll(store.statePath());
        const std::string settingsBefore = readAll(store.settingsPath());
        ::chmod(folder.c_str(), 0500);
        SessionSettings changed;
        changed.channel = 9;
        // With the folder at 0500, nothing can be created, renamed or removed in it. This save
        // must therefore fail as a whole: the state and settings files keep their earlier bytes,
        // even though the bank, program and channel all differ.
        if (store.save({9, 9, 9}, 1, changed)) return "a save into a read-only folder succeeded";
        if (store.problem().find(folder) == std::string::npos) return "problem: " + store.problem();
        if (readAll(store.statePath()) != before || readAll(store.settingsPath()) != settingsBefore)
            return "a file changed";
        SessionStore reader(folder, kId, 1000);
        // currentProgram 5 shows that the old state file is still the one that loads.
        if (reader.loadState().currentProgram != 5) return "the old session does not load";
        // A read-only folder that is also missing its parent: nothing can be made.
        SessionStore nowhere(folder + "/sub/quorvelan", kId, 1000);
        // The missing "sub" folder would have to be created inside the read-only folder, so this
        // save must fail too.
        if (nowhere.save(bank, 0, SessionSettings{})) return "a folder appeared in a read-only folder";
        return {};
    });
}

}  // namespace
