/*
 * Picks the program's mode from its arguments, read as UTF-8. With no arguments it opens the
 * window, but only where a display exists. Any argument first attaches the starting console. The
 * first argument then selects a screenshot run into a folder, the update demo in demo builds, or
 * otherwise a headless command. Usage errors exit with 2, and a missing display exits with 1; in
 * every other case the chosen runner's result is the exit code.
 */
#include "app/cli/HeadlessCommands.h"
#include "gui/shell/Application.h"
#include "gui/shell/DrivesScreenshots.h"
#include "gui/shell/Screenshots.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Display.h"

#include <cstdio>
#include <string_view>
#include <vector>

#ifdef KORVANE_UPDATE_DEMO
#include "gui/update/QtUpdateHttp.h"

#include <QSslCertificate>

#include <fstream>
#include <iterator>

namespace {

// Demo builds only: the start-up check asks the given loopback server, trusts the demo's own
// authority and key, and reports the verified installer instead of starting it, so the window
// stays to be looked at.
int RunUpdateDemo(int& argc, char** argv, const std::vector<std::string_view>& args) {
    // args[0] is "--update-demo" itself, so exactly three values must follow: the URL, the
    // authority file and the key file.
    if (args.size() != 4) {
        std::fputs("Usage: korvane --update-demo URL AUTHORITY_PEM KEY_PEM\n", stderr);
        return 2;
    }
    // The key file is read whole. If it is missing or empty, the key stays empty and is caught
    // below, together with an authority file that yields no certificates.
    std::ifstream keyFile{std::string(args[3])};
    const std::string key{std::istreambuf_iterator<char>(keyFile), {}};
    const auto authorities = QSslCertificate::fromPath(QString::fromUtf8(args[2].data()));
    if (key.empty() || authorities.isEmpty()) {
        std::fputs("korvane: cannot read the demo's authority or key\n", stderr);
        return 2;
    }
    auto settings = korvane::DefaultUpdateSettings();
    settings.DescriptionUrl = std::string(args[1]);
    settings.PublicKeyPem = key;
    // The installer callback only prints the path and flushes stdout, so a process reading through
    // a pipe sees the line at once.
    korvane::TInstallerLaunch launch{[](const std::filesystem::path& installer) {
                                         std::printf("installer ready: %s\n",
                                                     installer.string().c_str());
                                         std::fflush(stdout);
                                         return false;
                                     },
                                     [] {}};
    return korvane::RunApplication(argc, argv,
                                   korvane::TUpdateSource{settings,
                                                          [authorities] {
                                                              // Every HTTP client the update source makes is given
                                                              // a ten-second timeout and the demo's authorities.
                                                              return korvane::TQtUpdateHttp::Make(
                                                                  std::chrono::seconds(10),
                                                                  authorities);
                                                          },
                                                          launch});
}

} // namespace
#endif

// Without arguments Korvane opens its window; a known command runs without one.
int main(int argc, char** argv) {
    const auto arguments = korvane::platform::ProgramArguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    // Any argument means text output is expected, so the console is attached before any mode
    // writes to it.
    if (!args.empty()) {
        korvane::platform::UseStartingConsole();
    }
    if (!args.empty() && args[0] == "--screenshots") {
        // The screenshot modes take exactly one folder after the command; "--screenshots a b" is a
        // usage error.
        if (args.size() != 2) {
            std::fputs("Usage: korvane --screenshots FOLDER\n", stderr);
            return 2;
        }
        return korvane::RunScreenshots(argc, argv, args[1]);
    }
    if (!args.empty() && args[0] == "--drives-screenshots") {
        if (args.size() != 2) {
            std::fputs("Usage: korvane --drives-screenshots FOLDER\n", stderr);
            return 2;
        }
        return korvane::RunDrivesScreenshots(argc, argv, args[1]);
    }
#ifdef KORVANE_UPDATE_DEMO
    if (!args.empty() && args[0] == "--update-demo") {
        return RunUpdateDemo(argc, argv, args);
    }
#endif
    // Any other first argument, known or not, goes to the headless commands, which decide what it
    // means.
    if (!args.empty()) {
        return korvane::cli::RunHeadlessCommand(args);
    }
    // From here on there are no arguments. Exit code 1 sets a missing display apart from the usage
    // errors above, which return 2.
    if (!korvane::platform::HasGraphicalDisplay()) {
        std::fputs("korvane: no display to open the window on; "
                   "scan without a window with: korvane scan PATH\n",
                   stderr);
        return 1;
    }
    return korvane::RunApplication(argc, argv);
}
