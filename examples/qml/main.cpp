// SPDX-License-Identifier: MIT
// The character file comes from the command line (default: Sprout.anr in the current folder).
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
#ifdef HB_QML_IMPORT
    // HB_QML_IMPORT, when defined at build time, adds a folder where the engine looks for the
    // controls' QML module.
    engine.addImportPath(QStringLiteral(HB_QML_IMPORT));
#endif
#ifdef HB_EXAMPLE_CHARACTER
    QString file = QStringLiteral(HB_EXAMPLE_CHARACTER);
#else
    QString file = QStringLiteral("Sprout.anr");
#endif
    // The first command-line argument, when given, replaces the built-in file.
    if (argc > 1)
        file = QString::fromLocal8Bit(argv[1]);
    // QML sees the file as a local file URL named characterFile.
    engine.rootContext()->setContextProperty(QStringLiteral("characterFile"), QUrl::fromLocalFile(file));
    // The connection is queued, so the exit takes effect inside app.exec(); an exit called before
    // the loop starts would be lost.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/HintboxExample/Main.qml")));
    return app.exec();
}
