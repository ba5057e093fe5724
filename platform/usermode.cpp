// SPDX-License-Identifier: MIT
#include "usermode.h"

#include <QHash>
#include <QObject>
#include <QWidget>

namespace platform {

namespace {
bool g_processDesign = false;

// Kept beside the widgets rather than as a dynamic property on them: a form designer copies
// a widget's dynamic properties into the saved form, and the mark would come back at run time.
QHash<const QWidget*, bool>& Marks()
{
    static QHash<const QWidget*, bool> marks;
    return marks;
}

QHash<const QWidget*, bool>& DesignedForms()
{
    static QHash<const QWidget*, bool> forms;
    return forms;
}

// The mark goes when the widget does.
void Mark(QHash<const QWidget*, bool>& (*marks)(), QWidget* widget, bool value)
{
    if (!marks().contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget, marks] { marks().remove(widget); });
    marks().insert(widget, value);
}
} // namespace

bool UserMode(const QWidget* widget)
{
    const QHash<const QWidget*, bool>& marks = Marks();
    if (!marks.isEmpty()) {
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            const auto it = marks.constFind(w);
            if (it != marks.constEnd())
                return !it.value();
        }
    }
    return !g_processDesign;
}

void SetDesignMode(QWidget* widget, bool design)
{
    if (!widget)
        return;
    Mark(&Marks, widget, design);
}

void SetProcessDesignMode(bool design) { g_processDesign = design; }

QWidget* FormOf(QWidget* control)
{
    if (!control)
        return nullptr;
    const QHash<const QWidget*, bool>& forms = DesignedForms();
    if (!forms.isEmpty())
        for (QWidget* w = control; w; w = w->parentWidget())
            if (forms.contains(w))
                return w;
    return control->window();
}

void SetDesignedForm(QWidget* form)
{
    if (form)
        Mark(&DesignedForms, form, true);
}

} // namespace platform
