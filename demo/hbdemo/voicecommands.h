// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class HelpAssistent;
class QMenu;
class QString;
class QWidget;

namespace hbdemo {

// Sprout listens for five commands: a "Listen" check box in `frame` at (left, top) in
// twips, and F8 held down to talk. `log` takes a line for the event list; `open` opens
// the assistant when it is not showing.
void AddVoiceCommands(HelpAssistent* a, QWidget* frame, int left, int top, QMenu* menu,
                      const std::function<void(const QString&)>& log, const std::function<void()>& open);

} // namespace hbdemo
