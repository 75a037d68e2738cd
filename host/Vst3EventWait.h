// host/Vst3EventWait.h: waits until one of the descriptors is readable or the time is up; on
// Windows it dispatches the thread's window messages meanwhile. The only platform part of the
// VST 3 host (platform/).
#pragma once

#include <vector>

// Which of fds are readable (all false on a timeout). fds may be empty; timeoutMs >= 0.
std::vector<bool> waitForEvents(const std::vector<int>& fds, int timeoutMs);
