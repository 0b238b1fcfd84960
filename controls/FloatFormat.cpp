#include "controls/FloatFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kMaxPrecision = 15;

// |value| rounded to `sig` significant decimal digits: the digits (exactly
// `sig` of them) and the exponent of the first one (value = d.ddd x 10^exp).
struct Decimal {
    QString digits;
    int exp = 0;
};

// The decimal digits of |value| far beyond any precision asked for, so that
// rounding them is exact in practice.
Decimal exactDigits(double magnitude) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.40e", magnitude);
    Decimal d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += QLatin1Char(*p);
    if (*p == 'e') d.exp = std::atoi(p + 1);
    return d;
}

// Rounds half away from zero, as the labels always did, not to even.
Decimal toDecimal(double magnitude, int sig) {
    Decimal d = exactDigits(magnitude);
    const bool up = d.digits.at(sig) >= QLatin1Char('5');
    d.digits.truncate(sig);
    if (up) {
        int i = sig - 1;
        for (; i >= 0; --i) {
            if (d.digits[i] == QLatin1Char('9')) {
                d.digits[i] = QLatin1Char('0');
            } else {
                d.digits[i] = QChar(d.digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) { // 999 -> 1000: one more place in front
            d.digits.prepend(QLatin1Char('1'));
            d.digits.chop(1);
            ++d.exp;
        }
    }
    return d;
}

QString stripTrailingZeros(QString s) {
    while (s.size() > 1 && s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

QString exponentText(int exp, int minDigits, bool plusSign) {
    QString sign = exp < 0 ? QStringLiteral("-") : (plusSign ? QStringLiteral("+") : QString());
    QString n = QString::number(std::abs(exp));
    while (n.size() < minDigits)
        n.prepend(QLatin1Char('0'));
    return QStringLiteral("E") + sign + n;
}

// Scientific text of the first digit, the others after the point.
QString scientific(const QString& digits, int exp, int minExpDigits, bool plusSign) {
    QString s = digits.left(1);
    if (digits.size() > 1) s += QLatin1Char('.') + digits.mid(1);
    return s + exponentText(exp, minExpDigits, plusSign);
}

// Plain decimal text of digits d1 d2 ... with the first at 10^exp, with
// exactly `decimals` digits after the point (-1: as many as there are).
QString fixedText(const QString& digits, int exp, int decimals) {
    QString intPart, frac;
    if (exp >= 0) {
        intPart = digits.left(exp + 1);
        while (intPart.size() < exp + 1)
            intPart += QLatin1Char('0');
        frac = digits.mid(exp + 1);
    } else {
        intPart = QStringLiteral("0");
        frac = QString(-exp - 1, QLatin1Char('0')) + digits;
    }
    if (decimals >= 0) {
        frac = frac.left(decimals);
        while (frac.size() < decimals)
            frac += QLatin1Char('0');
    }
    return frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
}

QString withThousands(const QString& fixed) {
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? fixed : fixed.left(point);
    const QString rest = point < 0 ? QString() : fixed.mid(point);
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return intPart + rest;
}

bool allZero(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

QString general(double mag, int precision, int minExpDigits) {
    if (mag == 0.0) return QStringLiteral("0");
    const Decimal d = toDecimal(mag, precision);
    const QString digits = stripTrailingZeros(d.digits);
    if (d.exp + 1 <= precision && d.exp >= -5) return fixedText(digits, d.exp, -1);
    return scientific(digits, d.exp, minExpDigits, false);
}

// Fixed text with `decimals` decimals, rounded to at most `precision`
// significant digits; tooLong when the integer part needs more than `precision`.
QString fixed(double mag, int precision, int decimals, bool* tooLong) {
    *tooLong = false;
    if (mag == 0.0) return fixedText(QStringLiteral("0"), 0, decimals);
    if (toDecimal(mag, precision).exp + 1 > precision) {
        *tooLong = true;
        return {};
    }
    const Decimal raw = exactDigits(mag);
    const int sig = std::min(precision, raw.exp + 1 + decimals);
    if (sig >= 1) {
        const Decimal d = toDecimal(mag, sig);
        return fixedText(d.digits, d.exp, decimals);
    }
    // Smaller than the last decimal place: rounds to one unit there, or to 0.
    if (sig == 0 && raw.digits.at(0) >= QLatin1Char('5'))
        return fixedText(QStringLiteral("1"), raw.exp + 1, decimals);
    return fixedText(QStringLiteral("0"), 0, decimals);
}
} // namespace

QString floatToStrF(double value, TStringFloatFormat format, int precision, int digits) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    precision = std::clamp(precision, 1, kMaxPrecision);
    const double mag = std::fabs(value);
    const bool negative = value < 0;

    QString body;
    switch (format) {
    case sffGeneral:
        body = general(mag, precision, std::clamp(digits, 0, 4));
        break;
    case sffExponent: {
        const Decimal d = mag == 0.0 ? Decimal{QString(precision, QLatin1Char('0')), 0}
                                     : toDecimal(mag, precision);
        body = scientific(d.digits, d.exp, std::clamp(digits, 0, 4), true);
        break;
    }
    case sffFixed:
    case sffNumber:
    case sffCurrency: {
        bool tooLong = false;
        body = fixed(mag, precision, std::clamp(digits, 0, 18), &tooLong);
        if (tooLong) {
            body = general(mag, precision, 0);
            break;
        }
        if (format != sffFixed) body = withThousands(body);
        break;
    }
    }

    QString digitsOnly = body;
    digitsOnly.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    const qsizetype e = digitsOnly.indexOf(QLatin1Char('E'));
    const bool zero = allZero(e < 0 ? digitsOnly : digitsOnly.left(e));
    if (format == sffCurrency && !body.contains(QLatin1Char('E'))) {
        body.prepend(QLatin1Char('$'));
        return negative && !zero ? QLatin1Char('(') + body + QLatin1Char(')') : body;
    }
    return negative && !zero ? QLatin1Char('-') + body : body;
}
