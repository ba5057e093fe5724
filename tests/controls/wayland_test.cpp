// SPDX-License-Identifier: MIT
// The library under a real Wayland compositor (weston without a screen): the assistant
// window, a built-in message and a host's bubble come up, are answered and go, and the
// program ends, with no crash and no wait that never ends. The program starts weston
// itself, with a runtime folder and a socket of its own; without weston or Qt's Wayland
// platform it reports itself skipped.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "tests/support/desktop.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace VelmoraHintbox;
using assistant_test::MessageUp;
using assistant_test::When;

namespace {

QString g_missing;

class Weston {
public:
    ~Weston()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) {
                process_.kill();
                process_.waitForFinished(3000);
            }
        }
    }
    // Starts the compositor and points this process at it.
    bool Start()
    {
        if (!runtime_.isValid())
            return false;
        const QString socket = QStringLiteral("hb-wayland-test");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(runtime_.filePath(QStringLiteral("weston.log")));
        process_.start(QStringLiteral("weston"), {"--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0",
                                                   "--width=1280", "--height=1024"});
        if (!process_.waitForStarted(5000))
            return false;
        const QString path = runtime_.filePath(socket);
        for (int i = 0; i < 200 && !QFile::exists(path) && process_.state() != QProcess::NotRunning; ++i)
            QThread::msleep(50);
        if (!QFile::exists(path))
            return false;
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", socket.toLocal8Bit());
        qunsetenv("DISPLAY"); // no way back to X11
        return true;
    }

private:
    QTemporaryDir runtime_;
    QProcess process_;
};

// Lets the program run until `ready` holds, at most `ms` milliseconds.
bool Within(int ms, const std::function<bool()>& ready)
{
    for (int waited = 0; waited < ms && !ready(); waited += 20)
        platform::ProcessEventsFor(20);
    return ready();
}

bool Exposed(const QWidget* w)
{
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_missing.isEmpty())
            GTEST_SKIP() << "needs " << g_missing.toStdString();
        host = std::make_unique<platform::Form>();
        host->setObjectName(QStringLiteral("HostForm"));
        host->setWindowTitle(QStringLiteral("Host program"));
        host->Move(900, 900, 7000, 5000);
        host->Show();
        a = new HelpAssistent(host.get());
        file = dir.filePath(QStringLiteral("wayland.anr"));
        window_test::WriteResourceFile(file, window_test::CharacterStrip(4, 96, 96), 96, 96, {},
                                       {{QStringLiteral("Idle"), QStringLiteral("1;250,2;250,3;150,4;250"), QString()}});
    }
    void TearDown() override
    {
        if (!a)
            return;
        a->AssistDestroy();
        assistant_test::CloseSharedWindows();
        host.reset();
        platform::ProcessEventsFor(100);
    }

    QTemporaryDir dir;
    QString file;
    std::unique_ptr<platform::Form> host;
    HelpAssistent* a = nullptr;
};

} // namespace

TEST_F(WaylandSession, AssistantMessageAndHostBubbleComeAndGo)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    EXPECT_TRUE(Within(5000, [&] { return Exposed(host.get()); })) << "the host form is not on the screen";

    ASSERT_TRUE(a->OpenResource(file));
    ASSERT_TRUE(a->AssistOpen(host.get(), 3000, 3000));
    ASSERT_TRUE(a->ShowAnimation(QStringLiteral("Idle")));
    EXPECT_TRUE(Within(5000, [] { return Exposed(hbctl::frmAssi::Existing()); })) << "the assistant window";

    // A built-in message in a right-to-left script, answered once it is on the screen.
    a->setBubbleButtons(meTree);
    bool shown = false;
    When([this] { return MessageUp(host.get()) && Exposed(hbctl::frmBubble::Existing()); },
         [&] {
             shown = true;
             emit hbctl::frmBubble::Existing()->Button(1)->Click();
         },
         host.get());
    // Should the bubble never show, the wait ends instead of hanging the test.
    QTimer::singleShot(20000, host.get(), [] {
        if (hbctl::frmBubble* b = hbctl::frmBubble::Existing())
            b->Unload();
    });
    const int answer = a->AssistMessage(host.get(), QString::fromUtf8("\u0647\u0644 \u062a\u0631\u064a\u062f "
                                                                      "\u0627\u0644\u0645\u062a\u0627\u0628\u0639\u0629\u061f"),
                                        true);
    EXPECT_TRUE(shown) << "the message bubble never came on the screen";
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(host->isEnabled());

    // A host's own bubble, not modal, then closed by the host.
    auto* hint = new assistant_test::HostBubble;
    a->AssistUserMessage(host.get(), hint, false);
    EXPECT_TRUE(Within(5000, [&] { return Exposed(hint); })) << "the host's bubble";
    hint->Unload();
    platform::ProcessEventsFor(200);

    EXPECT_TRUE(a->AssistClose());
    EXPECT_TRUE(Within(5000, [] { return hbctl::frmAssi::Existing() == nullptr; })) << "the assistant window stays";
}

int main(int argc, char** argv)
{
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
        g_missing = QStringLiteral("weston (Debian package weston)");
    else if (!QFile::exists(plugins + QStringLiteral("/libqwayland-generic.so")))
        g_missing = QStringLiteral("Qt's Wayland platform (Debian package qt6-wayland)");
    auto weston = std::make_unique<Weston>();
    if (g_missing.isEmpty() && !weston->Start())
        g_missing = QStringLiteral("a running weston");
    qputenv("QT_QPA_PLATFORM", g_missing.isEmpty() ? "wayland" : "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    weston.reset();
    return result == 0 && !g_missing.isEmpty() ? testing_support::kSkipped : result;
}
