// SPDX-License-Identifier: MIT
// HelpAssistent's settings as they are saved with the host form: one table of key, place
// and default, read and written in its order.
#include "helpassistent_p.h"
#include "speech.h"

#include "controls/window/frmassi.h"

#include <QCoreApplication>

#include <type_traits>
#include <vector>

// ---- persistence --------------------------------------------------------------------------

// One saved setting: its key, its place in the control and its default (a font's default
// is the host form's font). Numbers are saved as 32-bit integers unless the default is 16 bits.
struct HelpAssistent::Private::Setting {
    QString key;
    // An invalid value marks a font setting, whose default is the ambient font and whose read
    // takes no default.
    QVariant fallback; // none for a font
    // DefaultOf passes the fallback's text through the translator, so the default follows the
    // language installed now.
    bool translated = false; // a text the user reads: its default is in the user's language
    // Gives the field as it is saved, short or int for numbers as the default's type decides.
    std::function<QVariant(const Private&)> get;
    std::function<void(Private&, const QVariant&)> set;
};

namespace {

// A default made with Int16 also makes Field's getter save that setting as a short.
QVariant Int16(int v) { return QVariant::fromValue<short>(static_cast<short>(v)); }
// Takes quint32 and stores an int, so a value above 2147483647 is kept as the int with the same
// bits: 0x80000000 becomes -2147483648.
QVariant Int32(quint32 v) { return QVariant::fromValue<int>(static_cast<int>(v)); }
// An invalid QVariant: the marker for a font setting, whose default is taken from the host form.
const QVariant kAmbient;

} // namespace

// In the order they are saved.
const std::vector<HelpAssistent::Private::Setting>& HelpAssistent::Private::Settings()
{
    // Builds a setting from its key, its default and a lambda returning a reference to the field;
    // the field's type T comes from that lambda's return type.
    auto Field = [](const QString& key, const QVariant& fallback, auto member) {
        using T = std::remove_reference_t<decltype(member(std::declval<Private&>()))>;
        Setting s{key, fallback, false, {}, {}};
        // Whether to save as 16 bits is decided once, from the default's type.
        s.get = [member, sixteen = fallback.metaType().id() == QMetaType::Short](const Private& p) -> QVariant {
            // The accessors take a non-const Private; the getter only reads through the reference.
            const T value = member(const_cast<Private&>(p));
            // Enums and integers other than bool are saved as short or int; bool and the other
            // types are saved as they are.
            if constexpr (std::is_enum_v<T> || (std::is_integral_v<T> && !std::is_same_v<T, bool>)) {
                if (sixteen)
                    return QVariant::fromValue<short>(static_cast<short>(value));
                return QVariant::fromValue<int>(static_cast<int>(value));
            } else {
                return QVariant::fromValue(value);
            }
        };
        s.set = [member](Private& p, const QVariant& v) {
            // Integers and enums are read through toLongLong and cast to the field's type, so a
            // saved int lands in an enum field unchanged.
            if constexpr (std::is_enum_v<T> || (std::is_integral_v<T> && !std::is_same_v<T, bool>))
                member(p) = static_cast<T>(v.toLongLong());
            else if constexpr (std::is_same_v<T, bool>)
                member(p) = v.toBool();
            else if constexpr (std::is_same_v<T, double>)
                member(p) = v.toDouble();
            else if constexpr (std::is_same_v<T, QString>)
                member(p) = v.toString();
            else
                member(p) = v.value<T>();
        };
        return s;
    };
    // Built once on the first call and shared by every control; the accessors capture `i` by
    // value, so each button entry reaches its own button.
    static const std::vector<Setting> table = [&] {
        std::vector<Setting> t = {
            Field(QStringLiteral("AssistTitleFont"), kAmbient, [](auto& p) -> auto& { return p.titleFont; }),
            Field(QStringLiteral("AssistOpenAnimation"), Int32(anNo), [](auto& p) -> auto& { return p.openAnimation; }),
            Field(QStringLiteral("AssistOpenDirection"), Int32(diMidCenter), [](auto& p) -> auto& { return p.openDirection; }),
            Field(QStringLiteral("AssistCloseAnimation"), Int32(anNo), [](auto& p) -> auto& { return p.closeAnimation; }),
            Field(QStringLiteral("AssistCloseDirection"), Int32(diMidCenter), [](auto& p) -> auto& { return p.closeDirection; }),
            Field(QStringLiteral("AssistCloseSleep"), 0.0, [](auto& p) -> auto& { return p.closeSleep; }),
            Field(QStringLiteral("MoveAnimation"), true, [](auto& p) -> auto& { return p.moveAnimation; }),
            Field(QStringLiteral("MoveOnlyDesktop"), true, [](auto& p) -> auto& { return p.moveOnlyDesktop; }),
            Field(QStringLiteral("BubbleAnimation"), true, [](auto& p) -> auto& { return p.bubbleAnimation; }),
            Field(QStringLiteral("BubbleAnimationSteps"), Int16(10), [](auto& p) -> auto& { return p.bubbleAnimationSteps; }),
            Field(QStringLiteral("BubbleAnimationRadiusX"), Int32(150), [](auto& p) -> auto& { return p.bubbleAnimationRadiusX; }),
            Field(QStringLiteral("BubbleAnimationRadiusY"), Int32(150), [](auto& p) -> auto& { return p.bubbleAnimationRadiusY; }),
            Field(QStringLiteral("BubbleAnimationLineColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleAnimationLineColor; }),
            Field(QStringLiteral("AssistTitle"), QString::fromLatin1(hbctl::kDefaultTitle), [](auto& p) -> auto& { return p.title; }),
            Field(QStringLiteral("BubbleRectangleColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleRectangleColor; }),
            Field(QStringLiteral("BubbleFont"), kAmbient, [](auto& p) -> auto& { return p.bubbleFont; }),
            Field(QStringLiteral("BubbleFontColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleFontColor; }),
            Field(QStringLiteral("BubbleLineColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleLineColor; }),
            Field(QStringLiteral("BubbleIcon"), Int32(msNone), [](auto& p) -> auto& { return p.bubbleIcon; }),
            Field(QStringLiteral("BubbleBackColor"), Int32(hbctl::kPaleYellow), [](auto& p) -> auto& { return p.bubbleBackColor; }),
            Field(QStringLiteral("BubbleDefaultButton"), Int32(meOne), [](auto& p) -> auto& { return p.bubbleDefaultButton; }),
            Field(QStringLiteral("BubbleFocusColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleFocusColor; }),
            Field(QStringLiteral("BubbleButtons"), Int32(meOne), [](auto& p) -> auto& { return p.bubbleButtons; }),
        };
        // The three buttons' settings, grouped by setting.
        const char* captions[] = {QT_TRANSLATE_NOOP("HelpAssistent", "Ok"), QT_TRANSLATE_NOOP("HelpAssistent", "No"),
                                  QT_TRANSLATE_NOOP("HelpAssistent", "Cancel")};
        // For example, ("Caption", 0) gives "BubbleBtn1Caption".
        auto key = [](const char* what, int i) { return QStringLiteral("BubbleBtn%1%2").arg(i + 1).arg(QLatin1String(what)); };
        // Grouped by setting: all three captions, then all three fonts, and so on; the table's
        // order is the order in which settings are saved.
        for (int i = 0; i < 3; ++i) {
            t.push_back(Field(key("Caption", i), QString::fromLatin1(captions[i]), [i](auto& p) -> auto& { return p.buttons[i].caption; }));
            // Captions are stored untranslated and marked, so DefaultOf translates them each time
            // a default is needed.
            t.back().translated = true;
        }
        for (int i = 0; i < 3; ++i)
            t.push_back(Field(key("Font", i), kAmbient, [i](auto& p) -> auto& { return p.buttons[i].font; }));
        for (int i = 0; i < 3; ++i)
            t.push_back(Field(key("FontColor", i), Int32(0), [i](auto& p) -> auto& { return p.buttons[i].fontColor; }));
        for (int i = 0; i < 3; ++i)
            t.push_back(Field(key("Color", i), Int32(hbctl::kPaleYellow), [i](auto& p) -> auto& { return p.buttons[i].color; }));
        // Keys are matched by their text when read, so renaming any key, this one included, loses
        // values saved under the old one.
        for (int i = 0; i < 3; ++i)
            t.push_back(Field(key("Aligment", i), Int32(alToMiddle), [i](auto& p) -> auto& { return p.buttons[i].alignment; }));
        t.push_back(Field(QStringLiteral("IdleSeconds"), Int32(0), [](auto& p) -> auto& { return p.idleSeconds; }));
        // Speech
        t.push_back(Field(QStringLiteral("SpeechEnabled"), true, [](auto& p) -> auto& { return p.speech->enabled; }));
        t.push_back(Field(QStringLiteral("SpeechVoice"), QString(), [](auto& p) -> auto& { return p.speech->voice; }));
        t.push_back(Field(QStringLiteral("SpeechRate"), Int32(0), [](auto& p) -> auto& { return p.speech->rate; }));
        t.push_back(Field(QStringLiteral("SpeechPitch"), Int32(0), [](auto& p) -> auto& { return p.speech->pitch; }));
        t.push_back(Field(QStringLiteral("SpeechVolume"), Int32(100), [](auto& p) -> auto& { return p.speech->volume; }));
        t.push_back(Field(QStringLiteral("BubbleSpeak"), false, [](auto& p) -> auto& { return p.speech->bubbleSpeak; }));
        t.push_back(Field(QStringLiteral("OwnWindow"), false, [](auto& p) -> auto& { return p.ownWindow; }));
        t.push_back(Field(QStringLiteral("Floating"), false, [](auto& p) -> auto& { return p.floating; }));
        t.push_back(Field(QStringLiteral("SpeakAnimation"), QStringLiteral("Talk"), [](auto& p) -> auto& { return p.speakAnimation; }));
        t.push_back(Field(QStringLiteral("SpeakBubble"), true, [](auto& p) -> auto& { return p.speakBubble; }));
        return t;
    }();
    return table;
}


// A setting's default now: the host form's font for a font, a caption in the language of the
// translators the host has installed (the table is built once, the language may change).
QVariant HelpAssistent::Private::DefaultOf(const Setting& s, const QFont& ambient)
{
    // A font's default is whatever ambient font the caller passes: the host form's font, or the
    // control's own.
    if (!s.fallback.isValid())
        return QVariant(ambient);
    // The context "HelpAssistent" matches the one the captions were marked with, so the translator
    // can find them.
    if (s.translated)
        return QCoreApplication::translate("HelpAssistent", s.fallback.toString().toLatin1().constData());
    return s.fallback;
}

// Writes each field through its setter with no change signal; a font gets the given ambient font.
void HelpAssistent::Private::ApplyDefaults(const QFont& ambient)
{
    for (const Private::Setting& s : Private::Settings())
        s.set(*this, DefaultOf(s, ambient));
}

void HelpAssistent::WriteProperties(VelmoraHintbox::PropertyBag& bag) const
{
    // The host form's font when the control has a parent, else the control's own font.
    const QFont ambient = parentWidget() ? parentWidget()->font() : font();
    for (const Private::Setting& s : Private::Settings())
        bag.WriteProperty(s.key, s.get(*d), Private::DefaultOf(s, ambient));
}

void HelpAssistent::ReadProperties(const VelmoraHintbox::PropertyBag& bag)
{
    // Reading sets the fields directly: no side effects, no validation.
    const QFont ambient = parentWidget() ? parentWidget()->font() : font();
    // Each setting is read in table order, the same order in which WriteProperties wrote them.
    for (const Private::Setting& s : Private::Settings()) {
        if (!s.fallback.isValid()) {
            const QVariant v = bag.ReadProperty(s.key);
            // A font is read without a default; any value that is not a QFont, including a missing
            // one, becomes the ambient font.
            s.set(*d, v.metaType().id() == QMetaType::QFont ? v : QVariant(ambient));
        } else {
            // Other settings fall back to their current default, so a missing caption comes in the
            // host's current language.
            s.set(*d, bag.ReadProperty(s.key, Private::DefaultOf(s, ambient)));
        }
    }
    // The control shows the character the form was saved with.
    d->ApplyOwnWindow();
    // Last: a handler of a change signal may delete the control.
    d->changes.CheckAll();
}
