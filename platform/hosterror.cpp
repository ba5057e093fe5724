// SPDX-License-Identifier: MIT
#include "hosterror.h"

#include <string>

namespace VelmoraHintbox {

// Shared and never changed after construction (only const members read it), so copies cost
// a reference count.
class Error::Private : public QSharedData {
public:
    Private(int n, QString t) : number(n), text(std::move(t)), what(std::to_string(n) + ": " + text.toStdString()) {}

    const int number;
    const QString text;
    const std::string what;
};

Error::Error(int number, QString text) : d(new Private(number, std::move(text))) {}

Error::Error(const Error& other) noexcept = default;

Error& Error::operator=(const Error& other) noexcept = default;

// Out of line, so that the class's type information and virtual table have one home: the
// library that throws it. A host then catches the very type that was thrown.
Error::~Error() = default;

int Error::number() const noexcept { return d->number; }

const QString& Error::text() const noexcept { return d->text; }

const char* Error::what() const noexcept { return d->what.c_str(); }

} // namespace VelmoraHintbox
