// SPDX-License-Identifier: MIT
#pragma once

// The zoom window: a borderless, taskbar-less top-level window with an auto-redraw
// surface, on which the zoom effect draws over a snapshot of the screen. One instance per
// process, created when it loads and deleted after it unloads.

#include "platform/form.h"
#include "platform/surface.h"

namespace hbctl {

class frmAniForm : public platform::Form {
    Q_OBJECT

public:
    // The instance, created and loaded on first use.
    static frmAniForm* Instance();
    // The instance when it exists; never creates it.
    static frmAniForm* Existing();

    platform::Surface& surface() { return surface_; }
    // Shows what was drawn, now (the zoom does not process events while it draws).
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    frmAniForm();
    ~frmAniForm() override;

    platform::Surface surface_;
};

} // namespace hbctl
