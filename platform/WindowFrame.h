#pragma once

namespace korvane {

// Asks the system to draw the title bar of a native window dark (Windows 10 and later); on Linux
// the desktop's theme decides and nothing is done.
void UseDarkTitleBar(void* nativeWindow);

} // namespace korvane
