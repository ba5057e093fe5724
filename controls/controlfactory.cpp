// SPDX-License-Identifier: MIT
#include "controlfactory.h"

#include "controls/assistant/helpassistent.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"

#include <functional>

namespace VelmoraHintbox {

namespace {

// Entry pairs a class name with a maker that builds that control as a child of the given parent.
struct Entry {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
};

// The table's order is the order ControlClassNames returns and the order CreateControl tries. No
// two names match each other when case is ignored, so at most one entry matches.
const Entry kControls[] = {
    {"VelmoraHintbox.HelpAssistent", [](QWidget* p) -> QWidget* { return new HelpAssistent(p); }},
    {"VelmoraHintbox.HelpBubble", [](QWidget* p) -> QWidget* { return new HelpBubble(p); }},
    {"VelmoraHintbox.HelpButton", [](QWidget* p) -> QWidget* { return new HelpButton(p); }},
    {"VelmoraHintbox.HelpLabel", [](QWidget* p) -> QWidget* { return new HelpLabel(p); }},
};

} // namespace

QWidget* CreateControl(const QString& className, QWidget* parent)
{
    // Case is ignored, so "velmorahintbox.helpbubble" builds a HelpBubble.
    for (const Entry& e : kControls)
        if (className.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.make(parent);
    // Unknown names, the empty one included, give nullptr rather than an error.
    return nullptr;
}

QStringList ControlClassNames()
{
    QStringList names;
    for (const Entry& e : kControls)
        names << QString::fromLatin1(e.name);
    return names;
}

} // namespace VelmoraHintbox
