#pragma once
// Text-to-number conversion with the desktop class library's rules, for the
// texts the component library stores and reads back (port links, point
// lists): a bad number is an exception the caller can catch, not a zero.
#include <QString>
#include <optional>
#include <stdexcept>

// Raised when a text that should be a number is not one.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace platform {

// Removes leading and trailing blanks and control characters (every
// character up to U+0020), nothing else.
QString Trim(const QString& text);

// A 32-bit integer: optional sign, then decimal digits, or hexadecimal digits
// after "$" or "0x". Anything else, nothing at all, or a value outside the
// 32-bit range (hexadecimal: above FFFFFFFF) throws EConvertError
// "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

// The same reading without the exception, for texts whose bad items are
// skipped rather than reported: no value where StrToInt would throw.
std::optional<int> TryStrToInt(const QString& text);

} // namespace platform
