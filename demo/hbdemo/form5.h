// SPDX-License-Identifier: MIT
#pragma once

// The information block of the open resource file: its picture, the company, the
// description, the copyright, the product and the version.

#include "platform/form.h"

namespace platform {
class CommandButton;
class Image;
class Label;
} // namespace platform

class HelpAssistent;

namespace hbdemo {

class Form5 : public platform::Form {
    Q_OBJECT

public:
    explicit Form5(HelpAssistent& assistant);

    platform::Image* Image1 = nullptr;
    platform::Label* Label1[5] = {};
    platform::CommandButton* Command1 = nullptr;

protected:
    void OnLoad() override;

private:
    HelpAssistent& assistant_;
};

} // namespace hbdemo
