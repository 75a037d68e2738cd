// standalone/ProgramFiles.h: program (.fxp) and bank (.fxb) files, and raw state files, into and
// out of the instrument. The layout is the one every VST 2 host and the renderer use.
#pragma once

#include <string>

class Instrument;

class ProgramFiles {
public:
    // UI thread. A program file replaces the current program, a bank file every program (and
    // selects its current one); any other file is taken as the instrument's state bytes if it is
    // not a program or bank file at all. False with error set to one line.
    static bool load(Instrument& instrument, const std::string& path, std::string& error);
    // bank: every program, else the current one. The file is complete or not written at all.
    static bool save(Instrument& instrument, const std::string& path, bool bank, std::string& error);
};
