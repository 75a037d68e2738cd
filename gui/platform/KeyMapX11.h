// gui/platform/KeyMapX11.h: X11 keysyms to the Windows virtual-key codes the toolkit expects.
#pragma once

#include <cstdint>

// keysym: the unshifted keysym of the key (level 0), so Shift+1 still reads as the digit key.
// Returns 0 for keys the toolkit has no code for.
int32_t virtualKeyForKeysym(unsigned long keysym);
