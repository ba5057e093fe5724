// SPDX-License-Identifier: MIT
// Runs the Qt Quick Test cases of the module with a QGuiApplication (no widgets). The cases
// reach what QML alone cannot through `hbTest`: the character's window as pixels, and keys
// sent to its bubble.
#include <QCryptographicHash>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest>

namespace {

class TestHelper : public QObject {
    Q_OBJECT

public:
    // A digest of the pixels the character's window shows now.
    Q_INVOKABLE QString frameDigest(QObject* character) const
    {
        QQuickWindow* w = Window(character, "window");
        if (!w || !w->isExposed())
            return QString();
        const QImage image = w->grabWindow();
        return QString::fromLatin1(QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                                            QCryptographicHash::Sha1).toHex());
    }
    // How many pixels of the window the body covers (alpha at least half).
    Q_INVOKABLE int bodyPixels(QObject* character) const
    {
        QQuickWindow* w = Window(character, "window");
        if (!w)
            return -1;
        const QImage image = w->grabWindow().convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(image.pixel(x, y)) >= 128;
        return n;
    }
    Q_INVOKABLE bool windowShown(QObject* character) const
    {
        QQuickWindow* w = Window(character, "window");
        return w && w->isVisible();
    }
    Q_INVOKABLE bool bubbleShown(QObject* character) const
    {
        QQuickWindow* w = Window(character, "bubbleWindow");
        return w && w->isVisible();
    }
    // A key pressed and released in the bubble's window.
    Q_INVOKABLE void keyToBubble(QObject* character, int key) const
    {
        if (QQuickWindow* w = Window(character, "bubbleWindow"))
            QTest::keyClick(w, static_cast<Qt::Key>(key));
    }

    // Deletes at once, as a C++ host may do from a handler (QML's destroy() waits).
    Q_INVOKABLE void deleteNow(QObject* object) const { delete object; }
    // Clicks the middle of the character's window, where the body is.
    Q_INVOKABLE void clickBody(QObject* character) const
    {
        if (QQuickWindow* w = Window(character, "window"))
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }

private:
    static QQuickWindow* Window(QObject* character, const char* which)
    {
        QQuickWindow* w = nullptr;
        if (character)
            QMetaObject::invokeMethod(character, which, Q_RETURN_ARG(QQuickWindow*, w));
        return w;
    }
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral(HB_QML_IMPORT));
        engine->rootContext()->setContextProperty(QStringLiteral("demoCharacter"), QStringLiteral(HB_DEMO_RESOURCE));
        engine->rootContext()->setContextProperty(QStringLiteral("hbTest"), &helper_);
    }

private:
    TestHelper helper_;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(qml_character_test, Setup)

#include "qml_character_test.moc"
