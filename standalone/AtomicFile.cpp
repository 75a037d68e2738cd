// standalone/AtomicFile.cpp: the temporary sits beside the file, so the rename stays in one
// file system.
#include "standalone/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Writes the bytes to path plus ".part" and renames that over path only after write, flush and
// close all succeed, so a failure leaves path untouched. The first failure's errno, or EIO for a
// write, flush or close that set none, becomes problem, and a created temporary is removed.
bool AtomicFile::write(const std::string& path, const void* data, std::size_t size, std::string& problem) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        problem = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    int error = 0;
    if (std::fwrite(data, 1, size, file) != size || std::fflush(file) != 0) error = errno ? errno : EIO;
    if (std::fclose(file) != 0 && error == 0) error = errno ? errno : EIO;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        problem = "cannot write " + path + ": " + std::strerror(error);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
