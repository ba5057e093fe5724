/*
 * Builds an error whose message reads "number: text", for example Error(13, "Type mismatch") gives
 * "13: Type mismatch".
 */
#include "error.h"

namespace platform {

Error::Error(int number, QString text)
    : number_(number), text_(std::move(text)),
      what_(std::to_string(number) + ": " + text_.toStdString())
{
}

} // namespace platform
