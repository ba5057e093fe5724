// SPDX-License-Identifier: MIT
#pragma once

// The host's own bubble forms. Each is a borderless window whose whole area is a
// HelpBubble named "Bubble"; a picture box on it holds the contents and is moved into the
// bubble's rounded body whenever the assistant shapes the form.

#include "platform/form.h"

class HelpBubble;
class HelpButton;
class HelpLabel;

namespace platform {
class Label;
class PictureBox;
} // namespace platform

class QTextEdit;

namespace hbdemo {

class Demo;

class BubbleForm : public platform::Form {
    Q_OBJECT

public:
    HelpBubble* Bubble = nullptr;
    platform::PictureBox* Picture1 = nullptr;

    // The assistant calls this after it has turned the pointer towards itself.
    Q_INVOKABLE void ThisResizing();

protected:
    BubbleForm(Demo& demo, const QString& name, int widthTw, int heightTw);

    void OnLoad() override;

    platform::Label* AddTitle(const QString& caption, int top);
    HelpButton* AddButton(const QString& name, const QString& caption, int left, int top, int width);
    HelpLabel* AddLink(const QString& name, int index, const QString& caption, int top);

    Demo& demo_;

private:
    void PlaceContents();

    int widthTw_;
    int heightTw_;
};

class Form2 : public BubbleForm {
    Q_OBJECT

public:
    explicit Form2(Demo& demo);

    QTextEdit* Text1 = nullptr;
    HelpButton* HelpButton1 = nullptr;
    HelpButton* HelpButton2 = nullptr;
};

// Form3 and Form4 share their look: two links, a "more"/"before" link to the other one, and
// the buttons "Exit" and "TextBubble".
class SearchForm : public BubbleForm {
    Q_OBJECT

public:
    HelpLabel* Sr[2] = {nullptr, nullptr};
    HelpLabel* mr = nullptr;
    HelpButton* HelpButton1 = nullptr;
    HelpButton* HelpButton2 = nullptr;

protected:
    SearchForm(Demo& demo, const QString& name);
    void Build(const QString& link0, const QString& link1, bool moreFirst);
};

class Form3 : public SearchForm {
    Q_OBJECT

public:
    explicit Form3(Demo& demo);
};

class Form4 : public SearchForm {
    Q_OBJECT

public:
    explicit Form4(Demo& demo);
};

} // namespace hbdemo
