// SPDX-License-Identifier: MIT
// The controls' properties as a Qt program binds to them: each has its own change signal,
// raised once when the value really changes and never for the same value, whatever changed
// it; PropertyChanged still marks every setting for a designer; a handler may delete the
// control. Through the shared library only, as a host sees it.
#include "controls/assistant/helpassistent.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"

#include <QFont>
#include <QImage>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

using namespace VelmoraHintbox;

namespace {

QImage Icon()
{
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    return icon;
}

QFont OtherFont()
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSizeF(13);
    f.setItalic(true);
    return f;
}

// A value for each settable property that differs from a new control's.
struct Setting {
    const char* name;
    QVariant value;
};

struct ControlCase {
    const char* className;
    std::function<QWidget*()> make;
    std::function<void(QWidget*, PropertyBag&)> write;
    std::function<void(QWidget*, const PropertyBag&)> read;
    std::vector<Setting> settings;
    // Properties asked afresh on every read, with no state to follow.
    std::vector<QByteArray> signalless = {};
};

// Test names and failures show the class, not the bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.className; }

template <class Control>
ControlCase Case(const char* className, std::function<Control*()> make, std::vector<Setting> settings,
                 std::vector<QByteArray> signalless = {})
{
    return {className,
            [make] { return make(); },
            [](QWidget* w, PropertyBag& bag) { static_cast<Control*>(w)->WriteProperties(bag); },
            [](QWidget* w, const PropertyBag& bag) { static_cast<Control*>(w)->ReadProperties(bag); },
            std::move(settings), std::move(signalless)};
}

std::vector<ControlCase> Cases()
{
    return {
        Case<HelpBubble>("HelpBubble",
                         [] {
                             auto* b = new HelpBubble;
                             b->resize(300, 200); // room for the radius below
                             return b;
                         },
                         {{"BackColor", 0x00123456u},
                          {"RectangleColor", 0x80000008u},
                          {"Radius", 40},
                          {"TriangleHeight", 150},
                          {"TriangleWidth", 250},
                          {"Style", QVariant::fromValue(buRightTop)},
                          {"OffSet", 170},
                          {"AutoSize", true},
                          {"MouseIcon", Icon()},
                          {"MousePointer", QVariant::fromValue(mpCross)}}),
        Case<HelpButton>("HelpButton", [] { return new HelpButton; },
                         {{"Caption", QStringLiteral("E|xit")},
                          {"Aligment", QVariant::fromValue(alToRight)},
                          {"BackColor", 0x00010203u},
                          {"ButtonColor", 0x00040506u},
                          {"BorderColor", 0x00070809u},
                          {"HightLightColor1", 0x000A0B0Cu},
                          {"HightLightColor2", 0x000D0E0Fu},
                          {"MousePointer", QVariant::fromValue(mpHourglass)},
                          {"MouseIcon", Icon()},
                          {"Font", OtherFont()},
                          {"FontColor", 0x000000FFu},
                          {"FontGrayColor", 0x0000FF00u},
                          {"Enable", false},
                          {"AutoRefresh", true},
                          {"FocusColor", 0x00FF0000u}}),
        Case<HelpLabel>("HelpLabel", [] { return new HelpLabel; },
                        {{"Style", QVariant::fromValue(laTop)},
                         {"BackColor", 0x00123456u},
                         {"MouseIcon", Icon()},
                         {"MousePointer", QVariant::fromValue(mpIBeam)},
                         {"Caption", QStringLiteral("Two\rlines")},
                         {"Font", OtherFont()},
                         {"FontColor", 0x000000FFu},
                         {"FocusColor", 0x0000FF00u}}),
        // Two buttons to start with, so that the second may be the default on its own.
        Case<HelpAssistent>("HelpAssistent",
                            [] {
                                auto* a = new HelpAssistent;
                                a->setBubbleButtons(meTwo);
                                return a;
                            },
                            {{"BubbleButtons", QVariant::fromValue(meTree)},
                             {"BubbleDefaultButton", QVariant::fromValue(meTwo)},
                             {"BubbleFocusColor", 0x00112233u},
                             {"AssistTitle", QStringLiteral("Sprout")},
                             {"MoveAnimation", false},
                             {"MoveOnlyDesktop", false},
                             {"AssistOpenAnimation", QVariant::fromValue(anTray)},
                             {"AssistOpenDirection", QVariant::fromValue(diTopLeft)},
                             {"AssistCloseAnimation", QVariant::fromValue(anForm)},
                             {"AssistCloseDirection", QVariant::fromValue(diBottomRight)},
                             {"BubbleRectangleColor", 0x00010203u},
                             {"BubbleFont", OtherFont()},
                             {"BubbleFontColor", 0x00040506u},
                             {"BubbleLineColor", 0x00070809u},
                             {"BubbleIcon", QVariant::fromValue(msQuestions)},
                             {"BubbleBackColor", 0x000A0B0Cu},
                             {"BubbleBtn1Caption", QStringLiteral("Yes")},
                             {"BubbleBtn1Font", OtherFont()},
                             {"BubbleBtn1FontColor", 0x000000FFu},
                             {"BubbleBtn1Color", 0x0000FF00u},
                             {"BubbleBtn1Aligment", QVariant::fromValue(alToLeft)},
                             {"BubbleBtn2Caption", QStringLiteral("Later")},
                             {"BubbleBtn2Aligment", QVariant::fromValue(alToRight)},
                             {"BubbleBtn3Caption", QStringLiteral("Never")},
                             {"BubbleBtn3Color", 0x00FF0000u},
                             {"BubbleBtn3FontColor", 0x00123456u},
                             {"AssistCloseSleep", 2.5},
                             {"BubbleAnimation", false},
                             {"BubbleAnimationSteps", 20},
                             {"BubbleAnimationRadiusX", 300},
                             {"BubbleAnimationRadiusY", 90},
                             {"BubbleAnimationLineColor", 0x00654321u},
                             {"AssistTitleFont", OtherFont()},
                             {"IdleSeconds", 30},
                             {"SpeechEnabled", false},
                             {"SpeechRate", 200},
                             {"SpeechPitch", 70},
                             {"SpeechVolume", 40},
                             {"BubbleSpeak", true},
                             {"OwnWindow", true},
                             {"Floating", true},
                             {"SpeakAnimation", QStringLiteral("Wave")},
                             {"SpeakBubble", false}},
                            {"SpeechVoices"}),
    };
}

QMetaProperty PropertyOf(const QObject* o, const char* name)
{
    return o->metaObject()->property(o->metaObject()->indexOfProperty(name));
}

// A spy on the change signal of every own property, by name.
struct ChangeSpies {
    explicit ChangeSpies(QObject* o)
    {
        const QMetaObject* mo = o->metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            if (mo->property(i).hasNotifySignal())
                spies.push_back({mo->property(i).name(), std::make_unique<QSignalSpy>(o, mo->property(i).notifySignal())});
    }
    QSignalSpy& of(const char* name)
    {
        for (auto& [n, spy] : spies)
            if (qstrcmp(n, name) == 0)
                return *spy;
        throw std::runtime_error(name);
    }
    std::vector<std::pair<const char*, std::unique_ptr<QSignalSpy>>> spies;
};

class ControlProperties : public testing::TestWithParam<ControlCase> {};

} // namespace

// The shape of the interface: a change signal per property, named after it, carrying the
// property's own type (or nothing, for a value that may raise when read).
TEST_P(ControlProperties, EachPropertyHasItsOwnChangeSignal)
{
    std::unique_ptr<QWidget> control(GetParam().make());
    const QMetaObject* mo = control->metaObject();
    ASSERT_STREQ(mo->className(), GetParam().className);
    const std::vector<QByteArray>& signalless = GetParam().signalless;
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (std::find(signalless.begin(), signalless.end(), QByteArray(p.name())) != signalless.end()) {
            EXPECT_FALSE(p.hasNotifySignal()) << p.name();
            continue;
        }
        ASSERT_TRUE(p.hasNotifySignal()) << p.name();
        const QMetaMethod signal = p.notifySignal();
        EXPECT_EQ(signal.name(), QByteArray(p.name()) + "Changed");
        if (signal.parameterCount() == 1)
            EXPECT_EQ(signal.parameterMetaType(0), p.metaType()) << p.name();
        else
            EXPECT_FALSE(p.isWritable()) << p.name() << ": a setting's signal carries its value";
    }
}

TEST_P(ControlProperties, ChangeSignalOnlyForARealChange)
{
    std::unique_ptr<QWidget> control(GetParam().make());
    ChangeSpies spies(control.get());
    QSignalSpy marked(control.get(), SIGNAL(PropertyChanged(QString)));
    for (const Setting& s : GetParam().settings) {
        SCOPED_TRACE(s.name);
        QSignalSpy& spy = spies.of(s.name);
        spy.clear();
        marked.clear();
        ASSERT_TRUE(control->setProperty(s.name, s.value));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0), control->property(s.name));
        EXPECT_EQ(control->property(s.name), s.value);
        // No other setting moved along.
        for (auto& [name, other] : spies.spies) {
            if (other.get() != &spy && PropertyOf(control.get(), name).isWritable()) {
                EXPECT_EQ(other->count(), 0) << name;
            }
        }
        for (auto& entry : spies.spies)
            entry.second->clear();

        // The same value again: the designer is told, bindings are not.
        ASSERT_TRUE(control->setProperty(s.name, s.value));
        EXPECT_EQ(spy.count(), 0);
        ASSERT_EQ(marked.count(), 2);
        EXPECT_EQ(marked.at(1).at(0).toString(), QString::fromLatin1(s.name));
    }
}

// Reading saved settings is a change like any other for a binding, but no designer edit.
TEST_P(ControlProperties, ReadingSettingsSignalsWhatItChanged)
{
    std::unique_ptr<QWidget> source(GetParam().make());
    for (const Setting& s : GetParam().settings)
        ASSERT_TRUE(source->setProperty(s.name, s.value)) << s.name;
    PropertyBag bag;
    GetParam().write(source.get(), bag);

    std::unique_ptr<QWidget> target(GetParam().make());
    ChangeSpies spies(target.get());
    GetParam().read(target.get(), bag);
    for (const Setting& s : GetParam().settings) {
        EXPECT_EQ(target->property(s.name), s.value) << s.name;
        EXPECT_EQ(spies.of(s.name).count(), 1) << s.name;
    }
    // Read again: nothing differs any more.
    for (auto& entry : spies.spies)
        entry.second->clear();
    GetParam().read(target.get(), bag);
    for (auto& [name, spy] : spies.spies)
        EXPECT_EQ(spy->count(), 0) << name;
}

namespace {

// Deletes its victim, as a host's handler may.
class Deleter : public QObject {
    Q_OBJECT

public:
    explicit Deleter(QWidget* victim) : victim_(victim) {}
    int calls = 0;

public slots:
    void Fire()
    {
        ++calls;
        delete victim_;
    }

private:
    QWidget* victim_;
};

// Runs a host's code from a signal, whatever it carries.
class Handler : public QObject {
    Q_OBJECT

public:
    explicit Handler(std::function<void()> run) : run_(std::move(run)) {}

public slots:
    void Fire() { run_(); }

private:
    std::function<void()> run_;
};

void ConnectToDeleter(QWidget* control, const QMetaMethod& signal, Deleter* deleter)
{
    ASSERT_TRUE(QObject::connect(control, signal, deleter,
                                 deleter->metaObject()->method(deleter->metaObject()->indexOfSlot("Fire()"))));
}

QMetaMethod DesignerSignal(const QObject* o)
{
    return o->metaObject()->method(o->metaObject()->indexOfSignal("PropertyChanged(QString)"));
}

} // namespace

// A host that deletes the control from a handler of either signal: the rest is dropped and
// nothing freed is touched (the sanitizer build checks the latter).
TEST_P(ControlProperties, AHandlerMayDeleteTheControl)
{
    for (const bool designerSignal : {false, true}) {
        for (const Setting& s : GetParam().settings) {
            SCOPED_TRACE(testing::Message() << s.name << (designerSignal ? " PropertyChanged" : " change signal"));
            QPointer<QWidget> control(GetParam().make());
            const QMetaProperty p = PropertyOf(control, s.name);
            Deleter deleter(control);
            ConnectToDeleter(control, designerSignal ? DesignerSignal(control) : p.notifySignal(), &deleter);
            p.write(control.data(), s.value);
            EXPECT_TRUE(control.isNull());
            EXPECT_EQ(deleter.calls, 1);
        }
    }
}

TEST_P(ControlProperties, AHandlerMayDeleteTheControlWhileItReadsSettings)
{
    std::unique_ptr<QWidget> source(GetParam().make());
    for (const Setting& s : GetParam().settings)
        source->setProperty(s.name, s.value);
    PropertyBag bag;
    GetParam().write(source.get(), bag);

    QPointer<QWidget> control(GetParam().make());
    Deleter deleter(control);
    ConnectToDeleter(control, DesignerSignal(control), &deleter);
    for (const Setting& s : GetParam().settings)
        ConnectToDeleter(control, PropertyOf(control, s.name).notifySignal(), &deleter);
    GetParam().read(control.data(), bag);
    EXPECT_TRUE(control.isNull());
    EXPECT_EQ(deleter.calls, 1);
}

// A handler of one change signal changes another setting, and a handler of that one deletes
// the control: the report under way when the first handler returns stops there, after a
// setter and while reading settings (with more changes still to tell).
TEST_P(ControlProperties, AHandlerMayDeleteTheControlFromANestedChange)
{
    const Setting& first = GetParam().settings.front();
    const Setting& second = GetParam().settings.back();
    // Saved settings that leave the second one as it is.
    PropertyBag bag;
    {
        std::unique_ptr<QWidget> source(GetParam().make());
        for (const Setting& s : GetParam().settings)
            if (&s != &second) {
                ASSERT_TRUE(source->setProperty(s.name, s.value)) << s.name;
            }
        GetParam().write(source.get(), bag);
    }
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "reading settings" : "setter");
        QPointer<QWidget> control(GetParam().make());
        Deleter deleter(control);
        int firstCalls = 0;
        Handler changeSecond([&] {
            ++firstCalls;
            control->setProperty(second.name, second.value);
        });
        ASSERT_TRUE(QObject::connect(control, PropertyOf(control, first.name).notifySignal(), &changeSecond,
                                     changeSecond.metaObject()->method(
                                         changeSecond.metaObject()->indexOfSlot("Fire()"))));
        ConnectToDeleter(control, PropertyOf(control, second.name).notifySignal(), &deleter);
        if (reading)
            GetParam().read(control.data(), bag);
        else
            PropertyOf(control, first.name).write(control.data(), first.value);
        EXPECT_TRUE(control.isNull());
        EXPECT_EQ(firstCalls, 1);
        EXPECT_EQ(deleter.calls, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlProperties, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ControlCase>& p) { return std::string(p.param.className); });

// Values the control changes itself are reported too, once, with what they became: the
// painting limits a radius that fits the height but not the width, and showing a bubble
// paints it (from the event loop, never inside the toolkit's show).
TEST(BubbleProperties, ChangesTheControlMakesItselfAreSignalled)
{
    HelpBubble bubble;
    bubble.resize(100, 300);
    ChangeSpies spies(&bubble);
    bubble.setRadius(1000);
    ASSERT_EQ(spies.of("Radius").count(), 1);
    EXPECT_LT(bubble.Radius(), 1000);
    EXPECT_EQ(spies.of("Radius").at(0).at(0).toInt(), bubble.Radius());

    for (auto& entry : spies.spies)
        entry.second->clear();
    bubble.setTriangleHeight(300); // repaints: the body gives the pointer more room
    EXPECT_EQ(spies.of("TopVisible").count(), 1);
    EXPECT_EQ(spies.of("HeightVisible").count(), 1);
    EXPECT_EQ(spies.of("LeftVisible").count(), 0);
    EXPECT_EQ(bubble.TopVisible(), 300);

    for (auto& entry : spies.spies)
        entry.second->clear();
    bubble.resize(200, 300); // at run time only Refresh follows the size
    bubble.show();
    EXPECT_EQ(spies.of("WidthVisible").count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spies.of("WidthVisible").count() == 1; }));
    EXPECT_EQ(spies.of("TopVisible").count(), 0);
}

// A change told from the event loop (showing paints the bubble) is a host's event like any
// other: its handler may delete the bubble.
TEST(BubbleProperties, AHandlerMayDeleteTheBubbleFromTheEventLoop)
{
    QPointer<QWidget> bubble(new HelpBubble);
    bubble->resize(200, 300);
    Deleter deleter(bubble);
    ConnectToDeleter(bubble, PropertyOf(bubble, "WidthVisible").notifySignal(), &deleter);
    bubble->show();
    EXPECT_FALSE(bubble.isNull()) << "told inside the toolkit's show";
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble.isNull(); }));
    EXPECT_EQ(deleter.calls, 1);
}

// The assistant's settings that are not saved, and a setting that moves another along.
TEST(AssistantProperties, ObjectsAndDependentSettingsAreSignalled)
{
    QWidget form;
    QWidget* target = new QWidget(&form);
    HelpAssistent assistant(&form);
    ChangeSpies spies(&assistant);
    QSignalSpy marked(&assistant, SIGNAL(PropertyChanged(QString)));

    for (const char* name : {"AssistOpenObject", "AssistCloseObject"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(assistant.setProperty(name, QVariant::fromValue(target)));
        ASSERT_EQ(spies.of(name).count(), 1);
        EXPECT_EQ(spies.of(name).at(0).at(0).value<QWidget*>(), target);
        assistant.setProperty(name, QVariant::fromValue(target));
        EXPECT_EQ(spies.of(name).count(), 1);
    }
    EXPECT_EQ(marked.count(), 0) << "objects are not saved with the form";

    assistant.setBubbleButtons(meTree);
    assistant.setBubbleDefaultButton(meTree);
    for (auto& entry : spies.spies)
        entry.second->clear();
    assistant.setBubbleButtons(meTwo);
    EXPECT_EQ(spies.of("BubbleButtons").count(), 1);
    ASSERT_EQ(spies.of("BubbleDefaultButton").count(), 1);
    EXPECT_EQ(spies.of("BubbleDefaultButton").at(0).at(0).value<ButtonTyps>(), meOne);
}

// A value the setter refuses, quietly or with an error, is no change.
TEST(AssistantProperties, RefusedValuesAreNoChange)
{
    HelpAssistent assistant;
    ChangeSpies spies(&assistant);
    const struct {
        const char* name;
        std::function<void()> set;
        int error; // 0: ignored without an error
    } cases[] = {
        {"AssistCloseSleep", [&] { assistant.setAssistCloseSleep(5.5); }, 0},
        {"AssistCloseSleep", [&] { assistant.setAssistCloseSleep(-1); }, 0},
        {"IdleSeconds", [&] { assistant.setIdleSeconds(-3); }, 0},
        {"BubbleAnimationSteps", [&] { assistant.setBubbleAnimationSteps(40000); }, 6},
        {"SpeechRate", [&] { assistant.setSpeechRate(79); }, 380},
        {"SpeechPitch", [&] { assistant.setSpeechPitch(101); }, 380},
        {"SpeechVolume", [&] { assistant.setSpeechVolume(-1); }, 380},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error == 0) {
            c.set();
        } else {
            try {
                c.set();
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), c.error);
            }
        }
        EXPECT_EQ(spies.of(c.name).count(), 0);
    }
}

// The read-only state follows the control's own members: a file that cannot be opened
// changes ResourceError once, the same failure again changes nothing, and a handler may
// delete the control from that signal.
TEST(AssistantProperties, StateChangesAreSignalled)
{
    const QString missing = QStringLiteral("/nonexistent/hbctl-properties-test.anr");
    HelpAssistent assistant;
    ChangeSpies spies(&assistant);
    EXPECT_FALSE(assistant.OpenResource(missing));
    ASSERT_EQ(spies.of("ResourceError").count(), 1);
    EXPECT_FALSE(spies.of("ResourceError").at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(assistant.OpenResource(missing));
    EXPECT_EQ(spies.of("ResourceError").count(), 1);
    for (const char* unchanged : {"AssistVisible", "ResCompanyName", "Idling"})
        EXPECT_EQ(spies.of(unchanged).count(), 0) << unchanged;

    QPointer<QWidget> doomed(new HelpAssistent);
    Deleter deleter(doomed);
    ConnectToDeleter(doomed, PropertyOf(doomed, "ResourceError").notifySignal(), &deleter);
    EXPECT_FALSE(static_cast<HelpAssistent*>(doomed.data())->OpenResource(missing));
    EXPECT_TRUE(doomed.isNull());
    EXPECT_EQ(deleter.calls, 1);
}

// The designer's and the host's numbers reach the enumerated properties by name, as a form
// file's <number> does.
TEST(EnumeratedProperties, TakeNumbersByName)
{
    HelpBubble bubble;
    HelpButton button;
    HelpLabel label;
    const struct {
        QWidget* control;
        const char* name;
        int value;
    } cases[] = {
        {&bubble, "Style", 5}, {&bubble, "Style", 42},      {&bubble, "MousePointer", 99},
        {&button, "Aligment", 2}, {&button, "MousePointer", 13}, {&label, "Style", 2},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.control->setProperty(c.name, c.value)) << c.name;
        EXPECT_EQ(c.control->property(c.name).toInt(), c.value) << c.name;
        EXPECT_TRUE(PropertyOf(c.control, c.name).isEnumType()) << c.name;
    }
}

#include "properties_test.moc"
