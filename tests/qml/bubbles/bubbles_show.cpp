// SPDX-License-Identifier: MIT
// Shows the three Qt Quick bubbles on the screen for a few seconds, for a person to look at
// (and compare with the widget bubbles): "bubbles_show" or "bubbles_show rtl".
#include "qml/bubbles/bubblewindow.h"
#include <QGuiApplication>
#include <QTimer>
#include <QFont>
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const bool rtl = argc > 1 && QByteArray(argv[1]) == "rtl";
    QFont f(QStringLiteral("DejaVu Sans"), 9);
    hbqml::BubbleWindow speak, think, message;
    for (auto* b : {&speak, &think, &message})
        b->setLook(QColor(255, 255, 192), Qt::black, Qt::black, f);
    speak.pointAt(QRect(150, 300, 100, 120));
    speak.show(hbqml::BubbleWindow::Kind::Speak, rtl ? QStringLiteral("مرحبا، أنا هنا للمساعدة.") : QStringLiteral("Hello! I am Sprout, and I am here to help you."));
    speak.setShownLength(30);
    think.pointAt(QRect(560, 300, 100, 120));
    think.show(hbqml::BubbleWindow::Kind::Think, QStringLiteral("Hmm, what shall we do next?"), {}, 1, QStringLiteral("question"));
    message.pointAt(QRect(950, 400, 100, 120));
    if (rtl)
        message.show(hbqml::BubbleWindow::Kind::Message, QStringLiteral("هل تريد حفظ الملف قبل الإغلاق؟"),
                     {QStringLiteral("نعم"), QStringLiteral("لا"), QStringLiteral("إلغاء")}, 1, QStringLiteral("question"));
    else
        message.show(hbqml::BubbleWindow::Kind::Message, QStringLiteral("Do you want to save the file before closing?"),
                     {QStringLiteral("Ok"), QStringLiteral("No"), QStringLiteral("Cancel")}, 1, QStringLiteral("information"));
    QTimer::singleShot(4000, &app, &QCoreApplication::quit);
    return app.exec();
}
