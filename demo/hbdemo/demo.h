// SPDX-License-Identifier: MIT
#pragma once

// The demo host: its five forms, created once and loaded and unloaded as the user goes.
// Form1 is the main window; Form2, Form3 and Form4 are the host's own bubble forms;
// Form5 shows the resource file's information.

#include <QString>

#include <memory>

class QWidget;

namespace hbdemo {

class Form1;
class Form2;
class Form3;
class Form4;
class Form5;

class Demo {
public:
    Demo();
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Loads and shows the main window; the program ends when it unloads.
    void Start();

    Form1* form1() const { return form1_.get(); }
    Form2* form2() const { return form2_.get(); }
    Form3* form3() const { return form3_.get(); }
    Form4* form4() const { return form4_.get(); }
    Form5* form5() const { return form5_.get(); }

    // Shows one of the host's bubble forms at the assistant, with Form1 as parent. A
    // failure is reported on standard error: it must not end the program.
    void UserMessage(QWidget* bubbleForm, bool modal);

    // The folder the program runs from, where "!Demo.anr" lies.
    static QString ProgramFolder();

private:
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<Form4> form4_;
    std::unique_ptr<Form5> form5_;
};

} // namespace hbdemo
