// SPDX-License-Identifier: MIT
// The floating character on a real X server, with and without a compositing manager:
// the desktop shows around the demo character and no box is left of its window. The
// program starts the X server, the window manager and the compositing manager itself.
#include "window_support.h"

#include "controls/window/animationloader.h"
#include "controls/character/floatingframe.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "platform/compositor.h"
#include "platform/events.h"
#include "platform/picturebox.h"
#include "platform/timer.h"
#include "storage/storage.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if HB_TEST_XCB
#include <xcb/xcb.h>
#endif

#include <cstdlib>

#include "tests/support/desktop.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace hbctl;

namespace {

const QStringList kPrograms = {"Xvfb", "openbox", "xcompmgr"};
bool PaintDesktop();
QString g_missing;
QString g_shots;
testing_support::VirtualDesktop* g_desktop = nullptr;

// The desktop's colour: one no character frame uses.
const QColor kDesktop(40, 110, 170);

QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

void Shot(const QImage& img, const QString& name)
{
    if (!g_shots.isEmpty())
        img.save(QDir(g_shots).filePath(name + ".png"));
}

// Paints the root window in the desktop colour, so that what shows through is known.
bool PaintDesktop()
{
#if HB_TEST_XCB
    int screenNr = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNr);
    if (!c || xcb_connection_has_error(c))
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNr; ++i)
        xcb_screen_next(&it);
    const uint32_t pixel = (uint32_t(kDesktop.red()) << 16) | (uint32_t(kDesktop.green()) << 8) | uint32_t(kDesktop.blue());
    const xcb_window_t root = it.data->root;
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    // A compositing manager paints the desktop from the root pixmap property: one pixel of
    // the colour, kept as long as this connection (the program) lives.
    const xcb_pixmap_t tile = xcb_generate_id(c);
    xcb_create_pixmap(c, it.data->root_depth, tile, root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, tile, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t one{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, tile, gc, 1, &one);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 14, "_XROOTPMAP_ID"), nullptr);
    if (atom) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_PIXMAP, 32, 1, &tile);
        std::free(atom);
    }
    xcb_flush(c);
    return true;
#else
    return false;
#endif
}

class FloatingDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_missing.isEmpty())
            GTEST_SKIP() << "needs " << g_missing.toStdString() << " (Debian packages xvfb, openbox, xcompmgr)";
    }
};

// The desktop's colour as the screen shows it far from any window (a compositing manager
// may paint its own).
QColor g_shown = kDesktop;
bool IsDesktop(QRgb c) { return qAbs(qRed(c) - g_shown.red()) + qAbs(qGreen(c) - g_shown.green()) + qAbs(qBlue(c) - g_shown.blue()) <= 6; }

// Shows Sprout floating and checks the screen: desktop colour where the frame is
// see-through, the frame's own colours where it is body; returns the shot.
QImage ShowSprout(bool composited)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("demo.anr");
    EXPECT_TRUE(QFile::copy(QStringLiteral(HB_DEMO_RESOURCE), copy));
    frmStorage::Instance()->Storage1().Open(copy);
    frmAssi* w = frmAssi::Instance();
    w->Load();
    w->setFloating(true);
    EXPECT_EQ(w->Translucent(), composited);
    w->Move(6000, 4500);
    w->Show();
    // A course that stays on one frame long enough to be photographed.
    EXPECT_TRUE(LoadAnimation(QStringLiteral("IdleBlink")));
    platform::WaitUntil([&] { return w->Picture1()->surface().Image().pixel(64, 64) != w->Picture1()->surface().Image().pixel(0, 0); }, 4000);
    w->Timer1()->setEnabled(false);
    w->raise();
    platform::ProcessEventsFor(800);
    const QImage drawn = w->Picture1()->surface().Image();
    const QImage screen = Screen();
    g_shown = QColor(screen.pixel(2, screen.height() / 2));
    if (!composited) {
        EXPECT_EQ(g_shown, kDesktop);
    }
    Shot(screen, composited ? QStringLiteral("floating_composited_full") : QStringLiteral("floating_shaped_full"));
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage& strip = w->AnimatorBitmap().Image();
    const floating::StripKey key = floating::KeyOf(strip);
    // The frame on the screen against the frame as drawn.
    int seeThrough = 0, body = 0, soft = 0, wrong = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb s = screen.pixel(at + QPoint(x, y));
            const bool keyed = (drawn.pixel(x, y) & 0x00FFFFFFu) == key.key;
            if (keyed) {
                ++seeThrough;
                wrong += IsDesktop(s) ? 0 : 1;
            } else if (s == drawn.pixel(x, y)) {
                ++body;
            } else if (!IsDesktop(s)) {
                ++soft; // an edge pixel mixed with the desktop
            }
        }
    EXPECT_EQ(wrong, 0) << "see-through pixels that do not show the desktop";
    EXPECT_GT(seeThrough, 1000);
    EXPECT_GT(body, 1000);
    if (composited) {
        EXPECT_GT(soft, 20) << "the edge should be soft";
    }
    // The window's outer ring is desktop wherever the frame there is see-through: no box.
    EXPECT_TRUE(IsDesktop(screen.pixel(at)));
    EXPECT_TRUE(IsDesktop(screen.pixel(at + QPoint(drawn.width() - 1, drawn.height() - 1))));
    QImage crop = screen.copy(QRect(at - QPoint(40, 40), drawn.size() + QSize(80, 80)));
    w->setCloseStop(false);
    w->Unload();
    frmStorage::Existing()->Unload();
    platform::ProcessEventsFor(200);
    return crop;
}

} // namespace

TEST_F(FloatingDesktop, WithoutACompositorTheShapeCutsTheCharacterOut)
{
    ASSERT_FALSE(platform::IsComposited());
    Shot(ShowSprout(false), QStringLiteral("floating_shaped"));
}

TEST_F(FloatingDesktop, WithACompositorTheEdgesAreSoft)
{
    g_desktop->Launch("xcompmgr", {});
    platform::WaitUntil([] { return platform::IsComposited(); }, 5000);
    ASSERT_TRUE(platform::IsComposited());
    Shot(ShowSprout(true), QStringLiteral("floating_composited"));
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (const QString& p : kPrograms)
        if (QStandardPaths::findExecutable(p).isEmpty())
            g_missing += (g_missing.isEmpty() ? "" : ", ") + p;
    std::unique_ptr<testing_support::VirtualDesktop> desktop;
    if (g_missing.isEmpty()) {
        desktop = std::make_unique<testing_support::VirtualDesktop>();
        if (desktop->Start(131)) {
            qputenv("DISPLAY", desktop->Display().toLocal8Bit());
            g_desktop = desktop.get();
            if (!PaintDesktop())
                g_missing = QStringLiteral("xcb (libxcb1-dev)");
        } else {
            g_missing = QStringLiteral("a free X display");
        }
    }
    qputenv("QT_QPA_PLATFORM", g_missing.isEmpty() ? "xcb" : "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    g_shots = qEnvironmentVariable("HB_SCREENSHOT_DIR", QStringLiteral(HB_SCREENSHOT_DEFAULT));
    QDir().mkpath(g_shots);
    int rc = 0;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    return rc == 0 && !g_missing.isEmpty() ? testing_support::kSkipped : rc;
}
