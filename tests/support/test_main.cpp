// SPDX-License-Identifier: MIT
// Runs the tests inside an application object, so widgets and events work. Tests need no
// display (offscreen platform) and make no sound (dummy audio driver) unless the
// environment or the test program's own settings say otherwise.
#include "testing.h"

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

// Leak reports of the toolkit's and the font library's process-lifetime caches are noise.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv)
{
    testing_support::ApplyTestEnvironment();
#ifdef QT_WIDGETS_LIB
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv); // the codec's, Storage's and the text routines' tests
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
