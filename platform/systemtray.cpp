#include "systemtray.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

struct Connection {
    xcb_connection_t* c = nullptr;
    int screenNr = 0;
    xcb_screen_t* screen = nullptr;

    Connection()
    {
        c = xcb_connect(nullptr, &screenNr);
        if (!c || xcb_connection_has_error(c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; it.rem && i < screenNr; ++i)
            xcb_screen_next(&it);
        if (it.rem)
            screen = it.data;
    }
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
    bool ok() const { return c && !xcb_connection_has_error(c) && screen; }
};

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* p)
{
    return Reply<T>(p, &std::free);
}

} // namespace

bool IsX11()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

std::optional<RectPx> SystemTrayRect()
{
    if (!IsX11())
        return std::nullopt;
    Connection x;
    if (!x.ok())
        return std::nullopt;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(x.screenNr);
    auto atom = Own(xcb_intern_atom_reply(x.c, xcb_intern_atom(x.c, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return std::nullopt;
    auto owner = Own(xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, atom->atom), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_window_t tray = owner->owner;
    auto attrs = Own(xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, tray), nullptr));
    if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt; // a tray that is not on screen has no area to fly to
    auto geo = Own(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, tray), nullptr));
    auto pos = Own(xcb_translate_coordinates_reply(
        x.c, xcb_translate_coordinates(x.c, tray, x.screen->root, 0, 0), nullptr));
    if (!geo || !pos)
        return std::nullopt;
    // Screen pixels of the window system are device pixels; the program works in
    // logical ones.
    const double ratio = qGuiApp->devicePixelRatio() > 0 ? qGuiApp->devicePixelRatio() : 1.0;
    const int left = static_cast<int>(pos->dst_x / ratio);
    const int top = static_cast<int>(pos->dst_y / ratio);
    return RectPx{left, top, left + static_cast<int>(geo->width / ratio), top + static_cast<int>(geo->height / ratio)};
}

std::optional<bool> PointerLeftButtonDown()
{
    if (!IsX11())
        return std::nullopt;
    static Connection x; // asked many times during a move: keep one connection
    if (!x.ok())
        return std::nullopt;
    auto reply = Own(xcb_query_pointer_reply(x.c, xcb_query_pointer(x.c, x.screen->root), nullptr));
    if (!reply)
        return std::nullopt;
    return (reply->mask & XCB_BUTTON_MASK_1) != 0;
}

} // namespace platform
