// SPDX-License-Identifier: MIT
#pragma once

// Processing pending window messages, and waits that sleep until the next event
// instead of spinning.

#include <functional>

class QObject;

namespace platform {

// One pass over the pending events; returns at once when there are none.
void DoEvents();

// Like DoEvents, but at most once per few milliseconds: for long loops that only need
// to keep the user interface alive.
void DoEventsThrottled();

// Sleeps until an event arrives (or maxWaitMs pass, when >= 0) and processes the pending
// events once.
void WaitForEvents(int maxWaitMs = -1);

// Processes events, sleeping between them, until done() is true.
void WaitUntil(const std::function<bool()>& done);

// As WaitUntil, but gives up after timeoutMs; returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

// Processes events for the given time without burning the processor.
void ProcessEventsFor(int ms);

// Calls `handler` when the application is asked to quit (QCoreApplication::quit(), or its
// last window closed while it quits on the last window), before the toolkit asks the windows
// to close; while `context` lives. A window that would refuse to close, and so stop the quit,
// can give up its guard here.
void OnQuitRequest(QObject* context, std::function<void()> handler);

} // namespace platform
