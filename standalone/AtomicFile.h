// standalone/AtomicFile.h: writes a file through a temporary name and a rename, so that the
// file is either the old one or the whole new one, never a half-written mix.
#pragma once

#include <cstddef>
#include <string>

class AtomicFile {
public:
    // False with problem set to one line ("cannot write PATH: reason"); no temporary is left.
    static bool write(const std::string& path, const void* data, std::size_t size, std::string& problem);
};
