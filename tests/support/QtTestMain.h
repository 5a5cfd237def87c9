#pragma once

#include "support/ScratchHome.h"

#include <QtTest>

// QTEST_MAIN, in a home of its own: pages save their settings under HOME and the XDG folders, and
// a page test run by hand must not overwrite the user's.
#define KORVANE_QTEST_MAIN(TestObject)                                                             \
    int main(int argc, char* argv[]) {                                                             \
        const korvane::testing::TScratchHome home;                                                 \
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
