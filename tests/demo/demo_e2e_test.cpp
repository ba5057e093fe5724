// SPDX-License-Identifier: MIT
// hbdemo as a user meets it: the shipped program on a real X server with a window manager
// (openbox), clicked with real mouse events (xdotool). The program describes its windows
// through its test hook (HBDEMO_INSPECT): where each control is on the screen and what it
// shows. The test program starts the X server and the window manager itself.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/picture.h"
#include "storage/storage.h"
#include "tests/support/desktop.h"

#include <functional>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

// Lets GoogleTest print texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QStringList kPrograms = {"Xvfb", "openbox", "xdotool"};
QString g_missing;
testing_support::VirtualDesktop* g_desktop = nullptr; // lives in main()
QString g_shots;

// Runs a desktop tool to its end.
bool Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(g_desktop->Environment());
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Waits, a little at a time, for a condition on something outside this process.
bool Eventually(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Watches a condition that must not come true for the whole of a span, failing at the first
// sign: a check that something does not happen, without trusting one look after a sleep.
bool Never(const std::function<bool()>& happened, int spanMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (happened())
            return false;
        QThread::msleep(50);
    } while (clock.elapsed() < spanMs);
    return !happened();
}

QString Text(const QJsonObject& control) { return control.value("text").toString(); }

QStringList Items(const QJsonObject& control)
{
    QStringList out;
    for (const QJsonValue& v : control.value("items").toArray())
        out << (v.isObject() ? v.toObject().value("text").toString() : v.toString());
    return out;
}

// One run of the demo program.
class Demo {
public:
    // folder: where the program runs from; empty for the build folder, next to "!Demo.anr".
    // language: the LANG it runs with; empty for the C locale.
    // environment: further NAME=value settings.
    explicit Demo(const QString& folder = QString(), const QString& language = QString(),
                  const QStringList& environment = {})
    {
        QString program = QStringLiteral(HB_DEMO_PROGRAM);
        if (!folder.isEmpty()) {
            const QString copy = folder + QStringLiteral("/hbdemo");
            QFile::copy(program, copy);
            program = copy;
        }
        statePath_ = dir_.filePath("state.json");
        QProcessEnvironment env = g_desktop->Environment();
        env.insert("HBDEMO_INSPECT", statePath_);
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("QT_QPA_PLATFORM", "xcb");
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert("LANG", language.isEmpty() ? QStringLiteral("C") : language);
        for (const QString& setting : environment)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        // The program reports logical pixels; the mouse moves in the screen's own.
        scale_ = env.value("QT_SCALE_FACTOR").toDouble();
        if (!(scale_ > 0))
            scale_ = 1;
        // A sanitized build reports the toolkit's process-lifetime caches as leaks at exit.
        if (!env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", "detect_leaks=0");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(program, {});
        process_.waitForStarted(5000);
    }
    ~Demo()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool Running() const { return process_.state() == QProcess::Running; }

    // Ends with the main window's "Exit"; true when the program ended by itself, cleanly.
    bool Exit()
    {
        if (!Click("Form1", "Command9"))
            return false;
        return process_.waitForFinished(30000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    QJsonObject State() const
    {
        QFile file(statePath_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // A visible window by name, or an empty object.
    QJsonObject Window(const QString& name) const
    {
        for (const QJsonValue& w : State().value("windows").toArray())
            if (w.toObject().value("name").toString() == name)
                return w.toObject();
        return {};
    }

    QJsonObject Control(const QString& window, const QString& name) const
    {
        for (const QJsonValue& c : Window(window).value("controls").toArray())
            if (c.toObject().value("name").toString() == name)
                return c.toObject();
        return {};
    }

    QString ControlText(const QString& window, const QString& name) const { return Text(Control(window, name)); }

    bool WaitText(const QString& window, const QString& name, const QString& text, int timeoutMs = 15000) const
    {
        return Eventually([&] { return ControlText(window, name) == text; }, timeoutMs);
    }
    bool WaitWindow(const QString& name, bool shown = true, int timeoutMs = 15000) const
    {
        return Eventually([&] { return Window(name).isEmpty() != shown; }, timeoutMs);
    }

    // Moves the mouse into the middle of a visible control and presses a button there;
    // "twice" double-clicks.
    bool Click(const QString& window, const QString& name, int button = 1, bool twice = false) const
    {
        // A window that is still being placed (a bubble's zoom) is not clicked yet.
        QJsonObject c;
        QJsonObject before;
        if (!Eventually([&] {
                c = Control(window, name);
                const bool ready = !c.isEmpty() && c.value("visible").toBool() && c.value("enabled").toBool() &&
                                   c.value("rect") == before.value("rect");
                before = c;
                if (!ready)
                    QThread::msleep(200);
                return ready;
            }))
            return false;
        const QJsonObject r = c.value("rect").toObject();
        return ClickAt(qRound(scale_ * (r.value("x").toInt() + r.value("w").toInt() / 2)),
                       qRound(scale_ * (r.value("y").toInt() + r.value("h").toInt() / 2)),
                       button, twice);
    }

    bool ClickMenuItem(const QString& text) const
    {
        QJsonObject item;
        if (!Eventually([&] {
                for (const QJsonValue& v : Window("MyMenu").value("items").toArray())
                    if (v.toObject().value("text").toString() == text)
                        item = v.toObject();
                return !item.isEmpty();
            }))
            return false;
        const QJsonObject r = item.value("rect").toObject();
        return ClickAt(qRound(scale_ * (r.value("x").toInt() + r.value("w").toInt() / 2)),
                       qRound(scale_ * (r.value("y").toInt() + r.value("h").toInt() / 2)), 1,
                       false);
    }

    static bool ClickAt(int x, int y, int button, bool twice)
    {
        QStringList args = {"mousemove", "--sync", QString::number(x), QString::number(y), "sleep", "0.15", "click"};
        if (twice)
            args << "--repeat" << "2" << "--delay" << "120";
        args << QString::number(button);
        return Run("xdotool", args);
    }

private:
    QTemporaryDir dir_;
    QString statePath_;
    QProcess process_;
    double scale_ = 1;
};

// A picture of the whole screen for a person to look at, when imagemagick is there.
void Shot(const QString& name)
{
    if (!QStandardPaths::findExecutable("import").isEmpty())
        Run("import", {"-window", "root", g_shots + QLatin1Char('/') + name + QStringLiteral(".png")});
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_missing.isEmpty())
            GTEST_SKIP() << "needs " << g_missing.toStdString();
    }
};

// Whether rectangle a lies inside rectangle b.
bool Inside(const QJsonObject& a, const QJsonObject& b)
{
    const int ax = a.value("x").toInt(), ay = a.value("y").toInt();
    const int bx = b.value("x").toInt(), by = b.value("y").toInt();
    return ax >= bx && ay >= by && ax + a.value("w").toInt() <= bx + b.value("w").toInt() &&
           ay + a.value("h").toInt() <= by + b.value("h").toInt();
}

} // namespace

TEST_F(DemoTest, StartsWithTheResourceFileAndItsAnimationsInFileOrder)
{
    Demo demo;
    ASSERT_TRUE(demo.WaitWindow("frmAssi")) << "the assistant opens at the start";
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));
    const QJsonObject combo = demo.Control("Form1", "Combo2");
    // The file's order: shorter names first.
    EXPECT_EQ(Items(combo), (QStringList{"Run", "Peng", "Talk", "Hokus", "Ending", "MoveUp", "IdleSway", "MoveDown", "MoveLeft",
                                         "GestureUp", "IdleBlink", "MoveRight", "GestureDown", "GestureLeft",
                                         "IdleStretch", "GestureRight"}));
    EXPECT_EQ(combo.value("current").toInt(), 15);
    EXPECT_EQ(Text(combo), "GestureRight");
    // The opening plays "Run": its start reaches the animation label.
    EXPECT_TRUE(Eventually([&] { return demo.ControlText("Form1", "Label7") != "-"; }));
    Shot("form1");

    // "Animate" plays the chosen animation (a gesture, silent) to its end.
    ASSERT_TRUE(demo.Click("Form1", "Command5"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label7", "End"));
    EXPECT_EQ(demo.ControlText("Form1", "Label8"), "-");
    // Chosen by typing its name into the open list: "Peng" ends with a pop.
    ASSERT_TRUE(demo.Click("Form1", "Combo2"));
    ASSERT_TRUE(::Run("xdotool", {"sleep", "0.3", "type", "--delay", "80", "Peng"}));
    ASSERT_TRUE(::Run("xdotool", {"sleep", "0.2", "key", "Return"}));
    ASSERT_TRUE(demo.WaitText("Form1", "Combo2", "Peng"));
    ASSERT_TRUE(demo.Click("Form1", "Command5"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label8", "Begin"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label7", "End"));

    // The right button on the assistant: the mouse events land in the list, the popup menu
    // opens, and its last entry shows the resource file's information.
    ASSERT_TRUE(demo.Click("frmAssi", "Picture1", 3));
    ASSERT_TRUE(demo.WaitWindow("MyMenu"));
    const QStringList lines = Items(demo.Control("Form1", "List1"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.filter(QRegularExpression("^MouseDown -?[0-9.]+;-?[0-9.]+$")).size() == 1) << lines.join(" | ").toStdString();
    EXPECT_EQ(Items(demo.Window("MyMenu")), (QStringList{"Close me!", "Animate with 'Run'", "-", "About...", "Resourceinfo..."}));
    Shot("popup_menu");
    ASSERT_TRUE(demo.ClickMenuItem("Resourceinfo..."));
    ASSERT_TRUE(demo.WaitWindow("Form5"));
    EXPECT_EQ(demo.Window("Form5").value("title").toString(), "Ressource-Copyright");
    EXPECT_EQ(demo.ControlText("Form5", "Label1(0)"), "Velmora Software");
    EXPECT_EQ(demo.ControlText("Form5", "Label1(4)"), "Version " HB_PROJECT_VERSION);
    EXPECT_TRUE(demo.Control("Form5", "Image1").value("visible").toBool());
    Shot("form5");
    ASSERT_TRUE(demo.Click("Form5", "Command1"));
    EXPECT_TRUE(demo.WaitWindow("Form5", false));

    EXPECT_TRUE(demo.Exit()) << "the program ends with its main window";
}

TEST_F(DemoTest, TheQueuedScenePlaysEndToEndWithEveryEventInOrder)
{
    Demo demo;
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));
    const QJsonObject home = demo.Window("frmAssi").value("frame").toObject();
    ASSERT_TRUE(demo.Click("Form1", "Command10"));
    // Walking away, pointing, a thought, a pause, walking back.
    EXPECT_TRUE(Eventually([&] { return Items(demo.Control("Form1", "List2")).contains("Start 1"); }));
    Shot("scene_walk");
    EXPECT_TRUE(Eventually([&] { return Items(demo.Control("Form1", "List2")).contains("Start 2"); }));
    Shot("scene_gesture");
    EXPECT_TRUE(Eventually([&] { return demo.Window("frmBubble").value("visible").toBool(); }));
    Shot("scene_thought");
    EXPECT_TRUE(Eventually([&] { return Items(demo.Control("Form1", "List2")).contains("Scene over"); }, 30000));
    EXPECT_EQ(Items(demo.Control("Form1", "List2")),
              (QStringList{"Start 1", "Complete 1 done", "Start 2", "Complete 2 done", "Start 3", "Complete 3 done",
                           "Start 4", "Complete 4 done", "Start 5", "Complete 5 done", "Scene over"}));
    EXPECT_EQ(demo.Window("frmAssi").value("frame").toObject(), home) << "back where it started";
    EXPECT_TRUE(demo.Exit());
}

TEST_F(DemoTest, SpeakSaysTheTextWordByWord)
{
    Demo demo;
    ASSERT_TRUE(demo.WaitWindow("frmAssi"));
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));
    ASSERT_TRUE(demo.Click("Form1", "Command12"));
    // Its words reach the label as they are heard, and it goes back to "-" at the end.
    EXPECT_TRUE(Eventually([&] { return demo.ControlText("Form1", "Label10").startsWith("Word at "); }));
    EXPECT_TRUE(demo.WaitText("Form1", "Label10", "-"));
}

TEST_F(DemoTest, StartsWithoutTheResourceFile)
{
    QTemporaryDir folder;
    Demo demo(folder.path());
    ASSERT_TRUE(demo.WaitWindow("Form1"));
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible")) << "the assistant opens all the same";
    const QJsonObject combo = demo.Control("Form1", "Combo2");
    EXPECT_TRUE(Items(combo).isEmpty());
    EXPECT_EQ(combo.value("current").toInt(), -1);

    // "Animate" with nothing to choose plays nothing.
    ASSERT_TRUE(demo.Click("Form1", "Command5"));
    EXPECT_TRUE(Never([&] {
        return !demo.Running() || demo.ControlText("Form1", "Label7") != "-" || demo.ControlText("Form1", "Label8") != "-";
    }, 800)) << "an animation or sound started, or the demo ended";

    // Without a frame size the assistant is no more than its frame and title band.
    EXPECT_EQ(demo.Control("frmAssi", "Picture1").value("rect").toObject().value("w").toInt(), 0);
    Shot("form1_without_resource_file");

    EXPECT_TRUE(demo.Exit());
}

TEST_F(DemoTest, MessageButtonsPutTheirNumberInTheReturnLabel)
{
    struct Case {
        const char* message;
        const char* button;
        const char* answer;
        int buttons;
    };
    const Case cases[] = {
        {"IntMsg(0)", "Button(0)", "1", 1},
        {"IntMsg(1)", "Button(1)", "2", 3},
        {"IntMsg(1)", "Button(2)", "3", 3},
        {"IntMsg(2)", "Button(0)", "1", 1},
    };
    Demo demo;
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + c.button);
        ASSERT_TRUE(demo.Click("Form1", c.message));
        ASSERT_TRUE(demo.WaitWindow("frmBubble"));
        EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Visible: Intern"));
        EXPECT_TRUE(Eventually([&] { return !demo.Control("Form1", "Command3").value("enabled").toBool(); }))
            << "the host waits for the answer";
        int shown = 0;
        for (const char* b : {"Button(0)", "Button(1)", "Button(2)"})
            shown += demo.Control("frmBubble", b).value("visible").toBool() ? 1 : 0;
        EXPECT_EQ(shown, c.buttons);
        Shot(QStringLiteral("message_%1").arg(QString::fromLatin1(c.message).mid(7, 1)));
        ASSERT_TRUE(demo.Click("frmBubble", c.button));
        EXPECT_TRUE(demo.WaitText("Form1", "Label4", c.answer));
        EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Hide: Intern"));
        EXPECT_TRUE(demo.WaitWindow("frmBubble", false));
        // The first message is not durable: the assistant closes with it.
        if (QString::fromLatin1(c.message) == "IntMsg(0)") {
            EXPECT_TRUE(demo.WaitText("Form1", "Label6", "Hide"));
            ASSERT_TRUE(demo.Click("Form1", "Command6"));
            EXPECT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));
        }
    }
    EXPECT_TRUE(demo.Exit());
}

TEST_F(DemoTest, HostBubblesAndTheirButtons)
{
    Demo demo;
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));

    // The text bubble: its contents sit inside the bubble's body.
    ASSERT_TRUE(demo.Click("Form1", "Command2"));
    ASSERT_TRUE(demo.WaitWindow("Form2"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Visible: Form2"));
    ASSERT_TRUE(Eventually([&] { return demo.Control("Form2", "Text1").value("visible").toBool(); }));
    const QJsonObject form2 = demo.Window("Form2");
    EXPECT_TRUE(Inside(demo.Control("Form2", "Picture1").value("rect").toObject(), form2.value("rect").toObject()));
    EXPECT_TRUE(Inside(demo.Control("Form2", "HelpButton2").value("rect").toObject(),
                       demo.Control("Form2", "Picture1").value("rect").toObject()));
    Shot("form2");

    // "SearchBubble" swaps it for the modal search bubble, "more..." for the next page.
    ASSERT_TRUE(demo.Click("Form2", "HelpButton2"));
    ASSERT_TRUE(demo.WaitWindow("Form3"));
    EXPECT_TRUE(demo.WaitWindow("Form2", false));
    EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Visible: Form3"));
    EXPECT_EQ(demo.ControlText("Form3", "mr"), "more...");
    Shot("form3");
    ASSERT_TRUE(demo.Click("Form3", "mr"));
    ASSERT_TRUE(demo.WaitWindow("Form4"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Visible: Form4"));
    EXPECT_TRUE(demo.ControlText("Form4", "Sr(1)").startsWith("mailto:"));
    Shot("form4");
    ASSERT_TRUE(demo.Click("Form4", "HelpButton1"));
    EXPECT_TRUE(demo.WaitWindow("Form4", false));
    EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Hide: Form4"));
    EXPECT_TRUE(Eventually([&] { return demo.Control("Form1", "Command2").value("enabled").toBool(); }))
        << "the modal wait has ended";

    // Set without display: the bubble loads but shows when the assistant is double-clicked.
    ASSERT_TRUE(demo.Click("Form1", "Command1"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Visible: Form2"));
    EXPECT_TRUE(Never([&] { return !demo.Window("Form2").isEmpty(); }, 600)) << "the bubble showed without a double-click";
    ASSERT_TRUE(demo.Click("frmAssi", "Picture1", 1, true));
    EXPECT_TRUE(demo.WaitWindow("Form2"));
    EXPECT_TRUE(Eventually([&] { return Items(demo.Control("Form1", "List1")).contains("DblClick"); }));
    ASSERT_TRUE(demo.Click("Form2", "HelpButton1"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Hide: Form2")) << demo.ControlText("Form1", "Label1").toStdString();

    // Moving and closing reach their labels.
    ASSERT_TRUE(demo.Click("Form1", "Command8(0)"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label5", "BeforeMove"));
    EXPECT_TRUE(Eventually([&] {
        const QJsonObject frame = demo.Window("frmAssi").value("frame").toObject();
        return frame.value("x").toInt() <= 0 && frame.value("y").toInt() <= 0;
    })) << "moved to the top left corner";
    ASSERT_TRUE(demo.Click("Form1", "Command7"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label6", "Hide"));
    EXPECT_TRUE(demo.WaitWindow("frmAssi", false));

    EXPECT_TRUE(demo.Exit());
}

// The demo character's frames drawn at twice the size, every strip's frames in a row, with
// each frame's normal one.
struct DenseFrames {
    QList<QImage> twice;
    QList<QImage> normal;
};

DenseFrames ReadDenseFrames()
{
    DenseFrames out;
    storage::Storage s;
    s.setFlagReadWrite(0);
    s.Open(QStringLiteral(HB_DEMO_RESOURCE));
    s.OpenStream(1, QStringLiteral("INFO\\Width"));
    const int side = s.LineInput(1).toInt();
    s.CloseStream(1);
    QStringList names;
    for (QString e = s.Dir(QStringLiteral("\\BITMAPS2X")); !e.isEmpty(); e = s.Dir(QString()))
        names << e;
    for (const QString& name : names) {
        const QImage twice = s.StreamToPicture(QStringLiteral("BITMAPS2X\\") + name).Image().convertToFormat(QImage::Format_RGB32);
        const QImage normal = s.StreamToPicture(QStringLiteral("BITMAPS\\") + name).Image().convertToFormat(QImage::Format_RGB32);
        for (int x = 0; side > 0 && x + side <= normal.width(); x += side) {
            out.twice << twice.copy(2 * x, 0, 2 * side, 2 * side);
            out.normal << normal.copy(x, 0, side, side);
        }
    }
    s.Close();
    return out;
}

int Differ(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Sprout at 200 %, in its box and floating: the screen shows a frame of the double-size
// strips pixel for pixel, not a normal frame made larger.
TEST_F(DemoTest, AtTwoHundredPercentSproutIsDrawnFromItsDoubleSizeStrips)
{
    if (QStandardPaths::findExecutable("import").isEmpty())
        GTEST_SKIP() << "needs import (Debian package imagemagick)";
    const DenseFrames frames = ReadDenseFrames();
    ASSERT_FALSE(frames.twice.isEmpty()) << "the demo character has double-size strips";
    Demo demo(QString(), QString(), {QStringLiteral("QT_SCALE_FACTOR=2")});
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));
    // Beside the main form it is off a screen of half the logical size: to the top left,
    // and the main form out of its way.
    ASSERT_TRUE(demo.Click("Form1", "Command8(0)"));
    ASSERT_TRUE(Eventually([&] { return demo.Window("frmAssi").value("frame").toObject().value("x").toInt() <= 0; }));
    ASSERT_TRUE(::Run("xdotool", {"search", "--name", "^Form1$", "windowmove", "--sync", "0", "400"}));
    QTemporaryDir dir;
    const QString shot = dir.filePath("screen.png");
    // The frame on the screen, in device pixels (the program reports logical ones); and the
    // double-size frame it shows, or -1.
    QImage shown;
    auto look = [&](bool floating) {
        const QJsonObject r = demo.Control("frmAssi", "Picture1").value("rect").toObject();
        if (!::Run("import", {"-window", "root", shot}))
            return -1;
        shown = QImage(shot).convertToFormat(QImage::Format_RGB32).copy(
            2 * r.value("x").toInt(), 2 * r.value("y").toInt(), 2 * r.value("w").toInt(), 2 * r.value("h").toInt());
        for (qsizetype i = 0; i < frames.twice.size(); ++i) {
            if (!floating && Differ(shown, frames.twice[i]) == 0)
                return static_cast<int>(i);
            // Without a compositor the window's shape cuts the body out: the body shows the
            // double-size frame, the rest the desktop.
            if (floating && shown.size() == frames.twice[i].size()) {
                int body = 0, same = 0, around = 0, boxed = 0;
                const QRgb key = frames.twice[i].pixel(0, 0);
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x) {
                        const QRgb want = frames.twice[i].pixel(x, y);
                        const bool isBody = want != key;
                        (isBody ? body : around) += 1;
                        (isBody ? same : boxed) += shown.pixel(x, y) == want;
                    }
                if (body > 1000 && same >= body * 97 / 100 && boxed <= around / 100)
                    return static_cast<int>(i);
            }
        }
        return -1;
    };
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "boxed");
        if (floating) {
            ASSERT_TRUE(demo.Click("Form1", "Check4"));
        }
        int frame = -1;
        EXPECT_TRUE(Eventually([&] { return (frame = look(floating)) >= 0; }, 30000))
            << "no double-size frame on the screen";
        shown.save(g_shots + (floating ? QStringLiteral("/sprout_200_floating.png") : QStringLiteral("/sprout_200.png")));
        Shot(floating ? QStringLiteral("demo_200_floating") : QStringLiteral("demo_200"));
        if (frame < 0)
            continue;
        // The test can tell: the normal frame made twice as large is another picture.
        const QImage blocky = frames.normal[frame].scaled(frames.normal[frame].size() * 2);
        EXPECT_GT(Differ(blocky, frames.twice[frame]), 1000);
    }
    EXPECT_TRUE(demo.Exit());
}

// The demo in the system's language: the library's own texts and Qt's standard ones.
TEST_F(DemoTest, SpeaksTheSystemsLanguage)
{
    Demo demo(QString(), QStringLiteral("de_DE.UTF-8"));
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));
    ASSERT_TRUE(demo.Click("Form1", "Command4"));
    ASSERT_TRUE(demo.WaitWindow("dlgAboutrun"));
    EXPECT_EQ(demo.Window("dlgAboutrun").value("title").toString(), "Info");
    Shot("about_de");
    ASSERT_TRUE(demo.Click("dlgAboutrun", "Command1"));
    ASSERT_TRUE(demo.WaitWindow("dlgAboutrun", false));

    // The text box's edit menu is Qt's own.
    ASSERT_TRUE(demo.Click("Form1", "SpeechText", 3));
    ASSERT_TRUE(demo.WaitWindow("qt_edit_menu"));
    const QStringList items = Items(demo.Window("qt_edit_menu"));
    EXPECT_FALSE(items.filter(QRegularExpression(QString::fromUtf8("^&R\u00fcckg\u00e4ngig"))).isEmpty())
        << items.join(" | ").toStdString();
    EXPECT_TRUE(items.filter(QRegularExpression("^&Undo")).isEmpty()) << items.join(" | ").toStdString();
    Shot("edit_menu_de");
    EXPECT_TRUE(::Run("xdotool", {"key", "Escape"}));
    EXPECT_TRUE(demo.WaitWindow("qt_edit_menu", false));
    EXPECT_TRUE(demo.Exit());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (const QString& p : kPrograms)
        if (QStandardPaths::findExecutable(p).isEmpty())
            g_missing += (g_missing.isEmpty() ? "" : ", ") + p;
    testing_support::VirtualDesktop desktop;
    g_desktop = &desktop;
    if (g_missing.isEmpty() && !desktop.Start(141))
        g_missing = QStringLiteral("a free X display");
    if (!g_missing.isEmpty())
        std::fprintf(stderr, "demo_e2e: skipping, missing %s\n", qPrintable(g_missing));
    g_shots = qEnvironmentVariable("HB_SCREENSHOT_DIR", QStringLiteral(HB_SCREENSHOT_DEFAULT));
    QDir().mkpath(g_shots);
    const int result = RUN_ALL_TESTS();
    // Nothing could run: CTest reports the program as skipped, not passed.
    return result == 0 && !g_missing.isEmpty() ? testing_support::kSkipped : result;
}
