#pragma once

#include <QString>

// The number-to-text forms the plot labels and the coordinate box are written
// in. Values are passed on from the controls' published properties, so the
// order and the names stay as stored in form descriptions.
enum TStringFloatFormat { sffGeneral, sffExponent, sffFixed, sffNumber, sffCurrency };

// Text of a value in the given form. The decimal separator is always '.',
// the thousands separator ',' and the currency "$" placed in front, with
// negative amounts in parentheses, so a label never depends on the locale.
// - sffGeneral: at most `precision` significant digits (1..15), trailing zeros
//   dropped; fixed notation when the value has at most `precision` integer
//   digits and is at least 0.00001 in size, else scientific "d.dddE-dd" with
//   no '+' and at least `digits` (0..4) exponent digits.
// - sffExponent: "d.dddE+dddd", `precision` significant digits, the exponent
//   signed and with at least `digits` (0..4) digits.
// - sffFixed: `digits` (0..18) decimals, rounded to at most `precision`
//   significant digits and padded with zeros; a value with more integer digits
//   than `precision` falls back to the scientific form of sffGeneral.
// - sffNumber: sffFixed with thousands separators; sffCurrency: sffNumber
//   behind a "$".
// NaN gives "NAN", infinities "INF" and "-INF".
QString floatToStrF(double value, TStringFloatFormat format, int precision, int digits);
