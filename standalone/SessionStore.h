// standalone/SessionStore.h: the session on disk: the bank with its current program as a bank
// file (session.fxb, loadable by any host as well) and the settings (settings.conf), in the
// user's config folder. A saved file that cannot be used is never overwritten: the next save
// moves it aside to a ".damaged" name first, so the user can still recover it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standalone/SessionSettings.h"

struct SessionState {
    enum class Outcome { Missing, Loaded, Damaged };
    Outcome status = Outcome::Missing;
    std::vector<std::uint8_t> bank;  // the instrument's state bytes
    int currentProgram = 0;
};

class SessionStore {
public:
    // $XDG_CONFIG_HOME/quorvelan, else $HOME/.config/quorvelan; empty when neither is set.
    static std::string defaultFolder();

    // fxId: the identifier the bank file must carry (the instrument's); programCount goes into
    // the bank file's header.
    SessionStore(std::string folder, std::int32_t fxId, std::int32_t fxVersion, std::int32_t programCount = 128);

    // Reads the bank. Damaged or unreadable: status Damaged and problem() holds one line.
    SessionState loadState();
    // The instrument refused the bytes loadState gave: the file is treated as damaged.
    void rejectState(const std::string& reason);
    // Settings never fail: a missing file gives the defaults, bad lines are skipped and
    // reported in problem().
    SessionSettings loadSettings();

    // Creates the folder when missing. False with problem() set when anything could not be
    // written; a file already there is then left as it was.
    bool save(const std::vector<std::uint8_t>& bank, int currentProgram, const SessionSettings& settings);

    const std::string& problem() const { return lastProblem; }
    std::string statePath() const { return folder + "/session.fxb"; }
    std::string settingsPath() const { return folder + "/settings.conf"; }

private:
    bool moveDamagedAside();
    void markDamaged(const std::string& reason);

    std::string folder;
    std::int32_t fxId;
    std::int32_t fxVersion;
    std::int32_t programCount;
    bool stateDamaged = false;
    std::string lastProblem;
};
