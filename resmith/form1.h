// SPDX-License-Identifier: MIT
#pragma once

// Form1: the resource maker's one window, a log console. It stays hidden until the
// interpreter first shows it; its only control is the locked text box Text1.

#include "console.h"

#include "platform/form.h"

class QPlainTextEdit;

namespace resmith {

class Form1 : public platform::Form, public ConsoleCore {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    QPlainTextEdit* Text1() const { return text1_; }

    // Where nobody can answer: the offscreen or minimal platform, or no display at all.
    static bool NobodyToAnswer();

protected:
    void Present() override;
    void Display(const QString& text, bool newLine) override;
    void ClearDisplay() override;
    void ProcessEvents() override;
    void Block(int ms) override;
    void WaitFor(const std::function<bool()>& done) override;

    void OnUnload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceText1();

    QPlainTextEdit* text1_ = nullptr;
    bool everShown_ = false;
};

} // namespace resmith
