#pragma once

#include <filesystem>

namespace korvane {

// Where the translation files of a program in programFolder lie: "Languages" beside the program
// (the build tree and the Windows layout) when that folder exists, else
// "../share/korvane/languages" from it (an installed Linux layout) when that one exists, else the
// folder beside the program, so an installation without translations stays in English.
std::filesystem::path FindLanguagesFolder(const std::filesystem::path& programFolder);

// FindLanguagesFolder for the running program.
std::filesystem::path ProgramLanguagesFolder();

} // namespace korvane
