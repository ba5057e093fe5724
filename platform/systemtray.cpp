// SPDX-License-Identifier: MIT
#include "systemtray.h"

#include <QByteArray>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QApplication>
#include <QLoggingCategory>

#if HB_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {

Q_LOGGING_CATEGORY(lcX11Extras, "hbctl.x11")

bool IsX11()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {

// Whether the X11 extras can work here; says once, when they cannot, what the host loses.
bool X11Extras()
{
#if HB_HAVE_XCB
    if (IsX11())
        return true;
    const char* why = "they need the X11 window system";
#else
    const char* why = "this build has no xcb";
#endif
    static bool told = false;
    if (!told && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        told = true;
        qCInfo(lcX11Extras, "On the %s platform the notification-area position and the position "
                            "correction of borderless windows are off: %s.",
               qPrintable(QGuiApplication::platformName()), why);
    }
    return false;
}

} // namespace

#if HB_HAVE_XCB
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

// The window's rectangle on the screen, in the program's pixels, when it is on screen.
std::optional<RectPx> ViewableRect(const Connection& x, xcb_window_t window)
{
    auto attrs = Own(xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, window), nullptr));
    if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    auto geo = Own(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr));
    auto pos = Own(xcb_translate_coordinates_reply(
        x.c, xcb_translate_coordinates(x.c, window, x.screen->root, 0, 0), nullptr));
    if (!geo || !pos)
        return std::nullopt;
    // The window system counts device pixels; the program works in logical ones.
    const double ratio = qGuiApp->devicePixelRatio() > 0 ? qGuiApp->devicePixelRatio() : 1.0;
    const int left = static_cast<int>(pos->dst_x / ratio);
    const int top = static_cast<int>(pos->dst_y / ratio);
    return RectPx{left, top, left + static_cast<int>(geo->width / ratio), top + static_cast<int>(geo->height / ratio)};
}

} // namespace

std::optional<RectPx> SystemTrayRect()
{
    if (!X11Extras())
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
    std::optional<RectPx> area = ViewableRect(x, tray);
    if (!area) {
        // Tray managers often own the selection with a hidden helper window and dock the
        // icons in a panel of their own: take the largest visible window of the same
        // client (window ids of one client share the bits outside the resource mask).
        const uint32_t mask = xcb_get_setup(x.c)->resource_id_mask;
        long best = 0;
        std::vector<std::pair<xcb_window_t, int>> todo{{x.screen->root, 0}};
        while (!todo.empty()) {
            const auto [window, depth] = todo.back();
            todo.pop_back();
            auto tree = Own(xcb_query_tree_reply(x.c, xcb_query_tree(x.c, window), nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                const xcb_window_t child = children[i];
                if ((child & ~mask) == (tray & ~mask)) {
                    if (const std::optional<RectPx> r = ViewableRect(x, child)) {
                        const long size = static_cast<long>(r->width()) * r->height();
                        if (size > best) {
                            best = size;
                            area = r;
                        }
                    }
                }
                if (depth < 4)
                    todo.push_back({child, depth + 1});
            }
        }
    }
    return area;
}

std::optional<bool> PointerLeftButtonDown()
{
    if (!IsX11()) // asked during every move: no message here
        return std::nullopt;
    static Connection x; // asked many times during a move: keep one connection
    if (!x.ok())
        return std::nullopt;
    auto reply = Own(xcb_query_pointer_reply(x.c, xcb_query_pointer(x.c, x.screen->root), nullptr));
    if (!reply)
        return std::nullopt;
    return (reply->mask & XCB_BUTTON_MASK_1) != 0;
}

namespace {

// Where the window system has the window, in the program's pixels.
std::optional<QPoint> RealPosition(QWidget* w)
{
    static Connection x;
    if (!x.ok())
        return std::nullopt;
    auto pos = Own(xcb_translate_coordinates_reply(
        x.c, xcb_translate_coordinates(x.c, static_cast<xcb_window_t>(w->internalWinId()), x.screen->root, 0, 0),
        nullptr));
    if (!pos)
        return std::nullopt;
    const double ratio = w->devicePixelRatioF() > 0 ? w->devicePixelRatioF() : 1.0;
    return QPoint(static_cast<int>(pos->dst_x / ratio), static_cast<int>(pos->dst_y / ratio));
}

QWidget* BorderlessWindow(WId id)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_WState_Created) && w->internalWinId() == id &&
            (w->windowFlags() & Qt::FramelessWindowHint))
            return w;
    return nullptr;
}

// After a reparenting the window manager still places the frame; once the window has
// stayed at one place for a moment, tell the toolkit where that is (a move to where the
// window already is changes nothing on the screen).
void Resync(WId id, std::optional<QPoint> previous, int round)
{
    QWidget* w = BorderlessWindow(id);
    if (!w || !w->isVisible())
        return;
    const std::optional<QPoint> real = RealPosition(w);
    if (!real)
        return;
    if (previous && *previous == *real) {
        if (w->pos() != *real)
            w->move(*real);
        return;
    }
    if (round < 5)
        QTimer::singleShot(100, qApp, [id, real, round] { Resync(id, real, round + 1); });
}

class ReparentWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_REPARENT_NOTIFY) {
            const WId id = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            // The toolkit handles the event after this filter: correct it afterwards.
            QTimer::singleShot(100, qApp, [id] { Resync(id, std::nullopt, 0); });
        }
        return false;
    }
};

} // namespace

void KeepBorderlessPositionsTrue()
{
    if (!X11Extras())
        return;
    static ReparentWatch* watch = nullptr;
    if (watch)
        return;
    watch = new ReparentWatch; // lives as long as the application
    qApp->installNativeEventFilter(watch);
}

#else // without xcb: nothing to ask, nothing to correct

std::optional<RectPx> SystemTrayRect()
{
    X11Extras();
    return std::nullopt;
}

std::optional<bool> PointerLeftButtonDown()
{
    return std::nullopt;
}

void KeepBorderlessPositionsTrue()
{
    X11Extras();
}

#endif

} // namespace platform
