#pragma once

// The tests of one area are one executable: each test file registers its entry under its own file
// name (tst_Session), and the area's runner starts the one named by its first argument, so every
// test file still runs alone in a process of its own, with its own settings folders.
//
// KORVANE_TEST_MAIN, KORVANE_TEST_APPLESS_MAIN and KORVANE_TEST_GUILESS_MAIN stand where Qt Test's
// QTEST_MAIN and its kin would, and set up the same application object; a test that needs its own
// start registers a function `int (int argc, char* argv[])` with KORVANE_TEST_ENTRY.

#include <QtTest>

namespace TestRegistry {

using Entry = int (*)(int argc, char* argv[]);

// Registers `entry` under the name of the test file `path` (its file name without the extension).
bool Add(const char* path, Entry entry);
// Runs the test named by argv[1] with the other arguments; lists the tests when none is named.
int Run(int argc, char* argv[]);

} // namespace TestRegistry

#define KORVANE_TEST_ENTRY(function)                                                                         \
    namespace {                                                                                              \
    [[maybe_unused]] const bool korvaneTestRegistered = TestRegistry::Add(__FILE__, &function);              \
    }

#define KORVANE_TEST_WRAPPER(TestObject, ...)                                                                \
    namespace {                                                                                              \
    int RunTest##TestObject(int argc, char* argv[]) {                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    }                                                                                                        \
    KORVANE_TEST_ENTRY(RunTest##TestObject)

#define KORVANE_TEST_MAIN(TestObject) KORVANE_TEST_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define KORVANE_TEST_APPLESS_MAIN(TestObject) KORVANE_TEST_WRAPPER(TestObject)
#define KORVANE_TEST_GUILESS_MAIN(TestObject)                                                                \
    KORVANE_TEST_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
