// SPDX-License-Identifier: MIT
#pragma once

// A console for the interpreter tests: it keeps the log exactly as the window would, and
// plays the user from a list of scripted actions instead of waiting for real keys.

#include "resmith/console.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace resmith_testing {

class RecordingConsole : public resmith::ConsoleCore {
public:
    // Each wait takes the next action: a typed character ("y", "x"), "click" or "close".
    // A wait for any key with nothing scripted gets the key k.
    QStringList actions;
    // What happened besides the text: "show", "sleep <ms>", "wait".
    QStringList events;
    bool shown = false;

    using ConsoleCore::ResetConsole;

protected:
    void Present() override
    {
        if (Closed() || shown)
            return;
        shown = true;
        events << QStringLiteral("show");
    }
    void Display(const QString&, bool) override {}
    void ClearDisplay() override {}
    void ProcessEvents() override {}
    void Block(int ms) override { events << QStringLiteral("sleep %1").arg(ms); }
    void WaitFor(const std::function<bool()>& done) override
    {
        events << QStringLiteral("wait");
        while (!done()) {
            if (actions.isEmpty()) {
                // Unscripted, a wait for any key gets one; a question fails the test.
                OnKeyPress(QStringLiteral("k"));
                if (!done()) {
                    ADD_FAILURE() << "the run asked a question that the test did not answer";
                    OnWindowClosed();
                }
                return;
            }
            const QString action = actions.takeFirst();
            if (action == u"close") {
                shown = false;
                OnWindowClosed();
            } else if (action == u"click") {
                OnClick();
            } else {
                OnKeyDown(action.toUpper().at(0).unicode());
                OnKeyPress(action);
            }
        }
    }
};

} // namespace resmith_testing
