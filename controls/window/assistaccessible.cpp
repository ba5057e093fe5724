// SPDX-License-Identifier: MIT
#include "assistaccessible.h"

#include "frmassi.h"

#include "platform/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace hbctl::a11y {

namespace {

// The window draws its own title band and the window system shows no title, so the
// name is the band's text.
class AssistantInterface : public QAccessibleWidget {
public:
    explicit AssistantInterface(frmAssi* w) : QAccessibleWidget(w, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString title = static_cast<frmAssi*>(widget())->Titel();
            return title.isEmpty() ? widget()->windowTitle() : title;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* Make(QObject* object)
{
    if (auto* w = qobject_cast<frmAssi*>(object))
        return new AssistantInterface(w);
    return nullptr;
}

} // namespace

void InstallAssistant() { platform::a11y::Install(Make); }

} // namespace hbctl::a11y
