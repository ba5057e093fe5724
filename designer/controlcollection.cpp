// SPDX-License-Identifier: MIT
#include "controlcollection.h"

#include "controlplugin.h"

namespace hbctl::designer {

ControlCollection::ControlCollection(QObject* parent) : QObject(parent)
{
    // One ControlPlugin per public control, owned by this collection, returned by customWidgets in
    // this order.
    for (const char* name : {"HelpAssistent", "HelpBubble", "HelpButton", "HelpLabel"})
        widgets_.append(new ControlPlugin(QString::fromLatin1(name), this));
}

} // namespace hbctl::designer
