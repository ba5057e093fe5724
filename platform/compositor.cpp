// SPDX-License-Identifier: MIT
#include "compositor.h"
#include "systemtray.h"

#include <QByteArray>
#include <QGuiApplication>

#if HB_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <memory>

namespace platform {

bool IsComposited()
{
    // Without a GUI application the answer is false. Any Wayland platform name counts as
    // composited.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
#if HB_HAVE_XCB
    if (!IsX11())
        return false;
    // A connection of our own: Qt's is not ours to reach without its private headers.
    int screenNr = 0;
    // A null display name means the default display; screenNr receives its default screen. The
    // deleter disconnects on every return path.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, &screenNr), &xcb_disconnect);
    if (!c || xcb_connection_has_error(c.get()))
        return false;
    // One selection per screen: screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNr);
    // With only_if_exists set, the atom is NONE when nobody ever created it, so no compositor can
    // own it. Replies are released with free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 1, static_cast<uint16_t>(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), atom->atom), nullptr), &std::free);
    // Composited only when some window owns the selection.
    return owner && owner->owner != XCB_WINDOW_NONE;
#else
    return false;
#endif
}

} // namespace platform
