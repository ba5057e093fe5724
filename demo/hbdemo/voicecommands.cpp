// SPDX-License-Identifier: MIT
#include "voicecommands.h"

#include "controls/assistant/helpassistent.h"
#include "platform/geometry.h"

#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>

namespace hbdemo {

namespace {

// How far one "walk" goes: a good step, in twips.
constexpr int kStepTwips = 1500;

} // namespace

void AddVoiceCommands(HelpAssistent* a, QWidget* frame, int left, int top, QMenu* menu,
                      const std::function<void(const QString&)>& log, const std::function<void()>& open)
{
    // The check box is parented to frame, so frame owns and deletes it.
    auto* check = new QCheckBox(QStringLiteral("Listen (or hold F8)"), frame);
    check->setObjectName(QStringLiteral("CheckListen"));
    check->setToolTip(QStringLiteral("Say: open the menu, tell me a joke, walk left, walk right, be quiet"));
    platform::MoveTo(check, left, top, 2200, 285);

    // Each entry has a name, a caption and its phrases. The name is what the Command handler below
    // compares against, and the phrases are one '|'-joined string handed to AddCommand as it
    // stands.
    const struct {
        const char* name;
        const char* caption;
        const char* phrases;
    } commands[] = {
        {"menu", "Open the menu", "open the menu|show the menu"},
        {"joke", "Tell me a joke", "tell me a joke"},
        {"left", "Walk left", "walk left|go left"},
        {"right", "Walk right", "walk right|go right"},
        {"quiet", "Be quiet", "be quiet|hush"},
    };
    for (const auto& c : commands)
        a->AddCommand(QString::fromLatin1(c.name), QString::fromLatin1(c.caption), QString::fromLatin1(c.phrases));
    a->setListenKey(QKeySequence(Qt::Key_F8));

    // The toggled handler uses a as its context, so it can outlive the check box; it reaches the
    // box through this QPointer and skips it once it is gone.
    QPointer<QCheckBox> box(check);
    QObject::connect(check, &QCheckBox::toggled, a, [a, box, log](bool on) {
        try {
            // If listening cannot be switched, the error is logged and the box is unticked under a
            // QSignalBlocker, so the untick does not fire toggled and call setListen a second
            // time.
            a->setListen(on);
        } catch (const VelmoraHintbox::Error& e) {
            log(QStringLiteral("Listen: %1 %2").arg(e.number()).arg(e.text()));
            if (box) {
                const QSignalBlocker quiet(box.data());
                box->setChecked(false);
            }
        }
    });
    // A later listening failure from the assistant unticks the box the same way, again without
    // re-entering the toggled handler.
    QObject::connect(a, &HelpAssistent::ListenError, check, [box, log](int number, const QString& text) {
        log(QStringLiteral("ListenError %1: %2").arg(number).arg(text));
        if (box) {
            const QSignalBlocker quiet(box.data());
            box->setChecked(false);
        }
    });
    QObject::connect(a, &HelpAssistent::ListenEnd, check, [log](const QString& heard) {
        // A listening pass that recognised nothing arrives with an empty text and is not logged.
        if (!heard.isEmpty())
            log(QStringLiteral("Heard: ") + heard);
    });
    QPointer<QMenu> popup(menu);
    QObject::connect(a, &HelpAssistent::Command, check,
                     [a, popup, log, open](const QString& name, const QString&, int confidence) {
                         // The assistant is opened first when it is hidden, so the chosen action
                         // always acts on a visible character. Any Error it throws is logged under
                         // the command's name rather than escaping the signal.
                         log(QStringLiteral("Command %1 (%2 %)").arg(name).arg(confidence));
                         if (!a->AssistVisible())
                             open();
                         try {
                             // The menu command needs a live menu; if it has been deleted, the
                             // command only logs and opens the assistant.
                             if (name == QLatin1String("menu") && popup)
                                 a->AssistPopupMenu(popup);
                             else if (name == QLatin1String("joke"))
                                 a->Speak(QStringLiteral("Why did the scarecrow win a prize? He was outstanding in his field."));
                             else if (name == QLatin1String("left") || name == QLatin1String("right"))
                                 a->MoveTo(static_cast<int>(a->AssistLeft()) +
                                               (name == QLatin1String("left") ? -kStepTwips : kStepTwips),
                                           static_cast<int>(a->AssistTop()));
                             else if (name == QLatin1String("quiet")) {
                                 // Speech is cut first, then the request queue is emptied.
                                 a->StopSpeaking();
                                 a->StopAll();
                             }
                         } catch (const VelmoraHintbox::Error& e) {
                             log(QStringLiteral("%1: %2").arg(name, e.text()));
                         }
                     });
}

} // namespace hbdemo
