// SPDX-License-Identifier: MIT
#pragma once

/// \file error.h
/// \brief VelmoraHintbox::Error, the one error type that reaches a host program.

#include "platformexport.h"

#include <QSharedDataPointer>
#include <QString>

#include <exception>

namespace VelmoraHintbox {

/// \brief An error that a member of the library raises to the host: a number and a text.
///
/// Members report ordinary failures through their results; only the few errors that each
/// control's reference names are thrown, always as this type. A host catches
/// VelmoraHintbox::Error by type, or std::exception for the text alone.
///
/// Numbers met by hosts include 6 (overflow: a value outside a 16-bit range), 91 (no object
/// given), 326 (resource not found), 380 (invalid property value), 438 (the object lacks a
/// member the call needs), 1001 to 1200 (the resource file's storage) and 2001 to 2003
/// (speech); the documentation of each member says which numbers it raises.
///
/// Copying never throws, so an Error is safe to copy while it is being thrown.
class HB_PLATFORM_PUBLIC Error : public std::exception {
public:
    /// An error with \a number and \a text.
    Error(int number, QString text);
    /// A copy; it shares the number and text with \a other.
    Error(const Error& other) noexcept;
    /// Makes this error a copy of \a other.
    Error& operator=(const Error& other) noexcept;
    /// Releases the text (when no copy shares it).
    ~Error() override;

    /// The error number, e.g. 6 (overflow), 91, 326, 380, 438, or 1001-1200 for the
    /// resource file's storage.
    int number() const noexcept;
    /// The error's text, as the member that raised it worded it.
    const QString& text() const noexcept;
    /// "NUMBER: TEXT" in UTF-8.
    const char* what() const noexcept override;

private:
    class Private;
    QSharedDataPointer<Private> d;
};

} // namespace VelmoraHintbox
