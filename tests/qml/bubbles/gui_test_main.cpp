// SPDX-License-Identifier: MIT
// The Qt Quick bubbles' tests run in a QGuiApplication, as a Qt Quick program does: no
// widgets. Offscreen and with Qt Quick's software renderer unless the environment says
// otherwise, so that no display or GPU is needed.
#include "tests/support/testing.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Leak reports of the toolkit's and the font library's process-lifetime caches are noise.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv)
{
    testing_support::ApplyTestEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
