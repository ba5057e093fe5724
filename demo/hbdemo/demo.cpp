// SPDX-License-Identifier: MIT
#include "demo.h"

#include "bubbleforms.h"
#include "form1.h"
#include "form5.h"

#include "controls/assistant/helpassistent.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace hbdemo {

Demo::Demo()
{
    form1_ = std::make_unique<Form1>(*this);
    form2_ = std::make_unique<Form2>(*this);
    form3_ = std::make_unique<Form3>(*this);
    form4_ = std::make_unique<Form4>(*this);
    form5_ = std::make_unique<Form5>(*form1_->HelpAssistent1);
    // The program ends with its main window, as the other forms are only its helpers.
    QObject::connect(form1_.get(), &platform::Form::Unloaded, form1_.get(), [this] {
        form5_->Unload();
        QCoreApplication::quit();
    });
}

Demo::~Demo()
{
    // The bubble forms go before the main window that holds the assistant.
    form5_.reset();
    form4_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
}

void Demo::Start() { form1_->Show(); }

void Demo::UserMessage(QWidget* bubbleForm, bool modal)
{
    try {
        form1_->HelpAssistent1->AssistUserMessage(form1_.get(), bubbleForm, modal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hbdemo: AssistUserMessage failed: %s\n", e.what());
    }
}

QString Demo::ProgramFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace hbdemo
