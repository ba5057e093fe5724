// SPDX-License-Identifier: MIT
// hbdemo: the demo host of the assistant controls. It takes no command line; it opens
// "!Demo.anr" from its own folder.
#include "hbdemo/demo.h"
#include "hbdemo/inspector.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    hbdemo::Demo demo;
    hbdemo::StartInspectorFromEnvironment();
    demo.Start();
    return app.exec();
}
