#pragma once

#include <QString>

#include <exception>
#include <string>

namespace platform {

// The one error type that reaches a host: a number and a text, as the host knows them.
class Error : public std::exception {
public:
    Error(int number, QString text);

    int number() const noexcept { return number_; }
    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString text_;
    std::string what_;
};

// Numbers of the run-time errors that the system raises itself.
namespace errors {
inline constexpr int Overflow = 6;
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int TypeMismatch = 13;
inline constexpr int InvalidPropertyValue = 380;
} // namespace errors

} // namespace platform
