#pragma once

#include <filesystem>
#include <string>

namespace korvane::platform {

// Opens a file with the desktop's default program for it; where no default can be started, the
// system's chooser of programs (Windows). A long-path prefix is removed first. False when nothing
// could be started, so the caller can say so.
bool OpenWithFallback(const std::filesystem::path& path);

// Shows the file, folder or drive in the desktop's file manager (Explorer on Windows; the
// org.freedesktop.FileManager1 service on Linux, else the folder opened with the desktop's
// default). False when nothing could be started.
bool ShowInExplorer(const std::filesystem::path& path);

// Shows the properties of the file, folder or drive: the system's properties dialog on Windows,
// the file manager's (ShowItemProperties) on Linux, else the folder opened as by ShowInExplorer.
bool ShowProperties(const std::filesystem::path& path);

// Opens an address in the user's web browser. False when no browser could be started.
bool OpenUrl(const std::string& url);

// Starts the system's disk tool from the welcome page: the drive optimiser on Windows, the
// desktop's disk utility (GNOME Disks) on Linux. False, with no other effect, when there is none.
bool StartDiskUtility();

} // namespace korvane::platform
