// SPDX-License-Identifier: MIT
// hbdemo: the demo host of the assistant controls. It takes no command line; it opens
// "!Demo.anr" from its own folder, and speaks the system's language (LANG) where Qt and
// the library have a translation for it.
#include "hbdemo/demo.h"
#include "hbdemo/inspector.h"
#include "hbdemo/translators.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    hbdemo::InstallTranslators(app, QLocale(), hbdemo::TranslationFolders(QCoreApplication::applicationDirPath()));
    hbdemo::Demo demo;
    hbdemo::StartInspectorFromEnvironment();
    demo.Start();
    return app.exec();
}
