#pragma once

#include <QString>

namespace rzt {

// Numbers as the reports read and write them.
//
// Values read from results and from work-table cells are taken as text and
// then as the number of their leading numeric part: blanks are skipped, an
// optional sign, digits with an optional decimal point and an optional
// exponent are read, and reading stops at the first character that does
// not fit. Empty text, NULL and text without a leading number give 0.
double leadingNumber(const QString &text);

// The plain decimal text of a value, as the work tables hold numbers: no
// grouping, no exponent, no trailing zeros after the point, at most 15
// significant digits ("1234.5", "-0.25", "0").
QString plainNumber(double value);

// A value shown with a number pattern such as "#,##0", "#,##0.00", "0.0"
// or "#,##0.0#": "," anywhere in the integer part groups thousands, the
// digits after "." set the decimals ("0" always shown, "#" only when not
// zero), a "0" before the point keeps a leading zero, and any text before
// or after the digits is kept. A value halfway between two shown values
// is rounded away from zero (500.5 with "#,##0" is "501", -2.5 is "-3"),
// on the value's decimal form to 15 significant digits (its shortest form
// when it has no more), so 1.005 with "0.00" is "1.01" and 0.1 + 0.2 is 0.3.
// A value that rounds to zero is shown without its sign. An empty
// pattern gives plainNumber(value).
QString formatNumber(double value, const QString &pattern);

} // namespace rzt
