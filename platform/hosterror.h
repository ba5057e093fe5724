// SPDX-License-Identifier: MIT
#pragma once

// The one error type that reaches a host program: a number and a text. The numbers are
// those of the members that raise them (see each control's header); a host catches
// VelmoraHintbox::Error by type, or std::exception for the text alone.

#include "platformexport.h"

#include <QString>

#include <exception>
#include <string>

namespace VelmoraHintbox {

class HB_PLATFORM_PUBLIC Error : public std::exception {
public:
    Error(int number, QString text);
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    ~Error() override;

    // The error number, e.g. 6 (Overflow), 91, 326, 380, 438, or 1001-1200 for the
    // resource-file storage.
    int number() const noexcept { return number_; }
    // The error's text, as the member that raised it worded it.
    const QString& text() const noexcept { return text_; }
    // "NUMBER: TEXT" in UTF-8.
    const char* what() const noexcept override;

private:
    int number_;
    QString text_;
    std::string what_;
};

} // namespace VelmoraHintbox
