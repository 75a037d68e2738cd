// host/platform/Vst3EventWaitPosix.cpp: poll() on the registered descriptors.
#include "host/Vst3EventWait.h"

#include <poll.h>

#include <cstddef>

std::vector<bool> waitForEvents(const std::vector<int>& fds, int timeoutMs) {
    std::vector<pollfd> polls;
    for (int fd : fds) polls.push_back({fd, POLLIN, 0});
    std::vector<bool> ready(fds.size(), false);
    // On timeout or poll failure every entry stays false; otherwise ready[i] follows fds[i], and a
    // hang-up counts as readable so the handler sees the closed connection.
    if (poll(polls.data(), polls.size(), timeoutMs) > 0)
        for (std::size_t i = 0; i < polls.size(); ++i) ready[i] = (polls[i].revents & (POLLIN | POLLHUP)) != 0;
    return ready;
}
