// SPDX-License-Identifier: MIT
#include "hosterror.h"

namespace VelmoraHintbox {

Error::Error(int number, QString text)
    : number_(number), text_(std::move(text)), what_(std::to_string(number) + ": " + text_.toStdString())
{
}

// Out of line, so that the class's type information and virtual table have one home: the
// library that throws it. A host then catches the very type that was thrown.
Error::~Error() = default;

const char* Error::what() const noexcept { return what_.c_str(); }

} // namespace VelmoraHintbox
