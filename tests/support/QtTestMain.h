#pragma once

#include "support/ScratchHome.h"

#include <QtTest>

// On Windows, Qt Test writes its lines to the debugger rather than to standard output when the
// process has no console window, which is how ctest starts it under Wine (and in a CI service).
// The offscreen platform there reads its fonts from Qt's own folder, which holds none, unless told
// to take the system's. Wine passes no QT_* variable through from the environment, so the program
// sets both itself.
#ifdef _WIN32
#define KORVANE_QTEST_PREPARE_PLATFORM()                                                           \
    qputenv("QT_FORCE_STDERR_LOGGING", "1");                                                       \
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) {                                            \
        qputenv("QT_QPA_FONTDIR", (qEnvironmentVariable("WINDIR") + "\\Fonts").toUtf8());          \
    }
#else
#define KORVANE_QTEST_PREPARE_PLATFORM()
#endif

// QTEST_MAIN, in a home of its own: pages save their settings under HOME and the XDG folders, and
// a page test run by hand must not overwrite the user's.
#define KORVANE_QTEST_MAIN(TestObject)                                                             \
    int main(int argc, char* argv[]) {                                                             \
        const korvane::testing::TScratchHome home;                                                 \
        KORVANE_QTEST_PREPARE_PLATFORM()                                                           \
        QTEST_MAIN_SETUP()                                                                         \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// QSKIP for a capability this machine lacks; a failure when KORVANE_REQUIRE_ALL=1 asks that every
// test run.
#define KORVANE_QSKIP_MISSING(reason)                                                              \
    do {                                                                                           \
        if (::korvane::testing::RequireAll()) {                                                    \
            QFAIL("KORVANE_REQUIRE_ALL=1 asks that every test run, but: " reason);                 \
        }                                                                                          \
        QSKIP(reason);                                                                             \
    } while (false)
