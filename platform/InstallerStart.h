#pragma once

#include <filesystem>

namespace korvane::platform {

// Starts a downloaded installer and does not wait for it. On Windows the file is run as a program
// (its wide path, so any user folder name works). Linux has no installer convention: the file is
// handed to the desktop, whose default program for its type (a package manager, a file manager)
// takes over. False when nothing could be started.
bool StartInstaller(const std::filesystem::path& installer);

} // namespace korvane::platform
