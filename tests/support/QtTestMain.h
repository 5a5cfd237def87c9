#pragma once

#include "support/ScratchHome.h"

#include <QtTest>

// On Windows, Qt Test writes its lines to the debugger rather than to standard output when the
// process has no console window, which is how ctest starts it under Wine (and in a CI service).
// Wine passes no QT_* variable through from the environment, so the program sets it itself.
#ifdef _WIN32
#define KORVANE_QTEST_OUTPUT_TO_STDOUT() qputenv("QT_FORCE_STDERR_LOGGING", "1");
#else
#define KORVANE_QTEST_OUTPUT_TO_STDOUT()
#endif

// QTEST_MAIN, in a home of its own: pages save their settings under HOME and the XDG folders, and
// a page test run by hand must not overwrite the user's.
#define KORVANE_QTEST_MAIN(TestObject)                                                             \
    int main(int argc, char* argv[]) {                                                             \
        const korvane::testing::TScratchHome home;                                                 \
        KORVANE_QTEST_OUTPUT_TO_STDOUT()                                                           \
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
