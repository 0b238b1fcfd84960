/*
 * Converts text to numbers: Trim strips blanks, TryStrToInt parses a signed decimal or hexadecimal
 * 32-bit value and signals failure with an empty optional, and StrToInt turns that failure into
 * EConvertError.
 */
#include "platform/StrConvert.h"

namespace platform {

QString Trim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Any code unit up to U+0020 counts as blank, so tabs and line breaks go too; a text of blanks
    // only yields an empty string.
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

std::optional<int> TryStrToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == u'0' &&
               (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // A bare sign or prefix, such as "-", "$" or "0x", leaves no digits and fails.
    if (i == n) return std::nullopt;
    // Hexadecimal covers the whole unsigned range and wraps, as the class
    // library does; decimal must fit a signed 32-bit value.
    const qint64 limit = base == 16 ? 0xFFFFFFFFll : (negative ? 2147483648ll : 2147483647ll);
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Tested after every digit, so the 64-bit sum never runs far past the limit: "2147483648"
        // fails, "-2147483648" passes.
        if (value > limit) return std::nullopt;
    }
    if (negative) value = -value;
    // The low 32 bits are taken as unsigned and then read as int: "$FFFFFFFF" gives -1, and so
    // does "-$1".
    return static_cast<int>(static_cast<quint32>(value & 0xFFFFFFFF));
}

int StrToInt(const QString& text) {
    if (const auto value = TryStrToInt(text)) return *value;
    throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
}

} // namespace platform
