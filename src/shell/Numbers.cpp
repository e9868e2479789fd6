/*
 * Reads the leading number of a text, and writes numbers in plain or patterned decimal form.
 * Writing always takes one path: decimalOf turns the double into a Decimal of at most 15
 * significant digits, and roundTo cuts it to the decimals wanted. integerPart and fractionPart
 * then spell the two sides of the point, and plainNumber or formatNumber join them with the sign,
 * grouping and padding. Rounding is done on that digit string, not on the double, so it sees the
 * same digits that are shown.
 */
#include "shell/Numbers.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rzt {

double leadingNumber(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    const char *p = latin.constData();
    const char *end = p + latin.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    // The longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    const char *start = p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const char *digitsStart = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
    }
    // Without a digit on either side of the point ("", "-", "." or "-.x") there is no number.
    if (p - digitsStart == 0 || (p - digitsStart == 1 && *digitsStart == '.'))
        return 0;
    const char *mantissaEnd = p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char *exponentDigits = q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        // An "e" without exponent digits is not part of the number: "3e" and "3e+" read as 3, and
        // "2e3x" reads as 2000.
        p = q > exponentDigits ? q : mantissaEnd;
    }
    const std::string number(start, p);
    // strtod rather than from_chars: it takes a leading "+" as well.
    const double value = std::strtod(number.c_str(), nullptr);
    // An overflow such as "1e999" comes back from strtod as infinity and is read as 0.
    return std::isfinite(value) ? value : 0;
}

namespace {

// The value's shortest decimal form as a digit string and the position of
// the decimal point: value = 0.d1d2d3... × 10^point.
struct Decimal
{
    bool negative = false;
    std::string digits; // without leading or trailing zeros; empty for 0
    int point = 0;
};

Decimal decimalOf(double value)
{
    Decimal d;
    // Zero, infinity and NaN all give the empty digit string, the form of zero.
    if (!std::isfinite(value) || value == 0)
        return d;
    char buffer[64];
    // 15 significant digits drop the binary noise of sums (0.1 + 0.2).
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string text(buffer, result.ptr);
    if (text.front() == '-') {
        d.negative = true;
        text.erase(0, 1);
    }
    const auto e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits = text.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = digits;
    d.point = exponent + 1;
    return d;
}

// Rounds to the given number of decimals, halves away from zero.
void roundTo(Decimal &d, int decimals)
{
    // Trace of 9.96 to one decimal: digits "996", point 1, keep 2. The dropped '6' rounds up, so
    // "99" carries to "00" and a '1' goes in front with point 2. The trailing zeros then go,
    // leaving "1" with point 2, which is 10.
    const int keep = d.point + decimals; // digits that stay
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        // Below half of the last shown place: zero, with no place of its own.
        d.digits.clear();
        d.point = 0;
        return;
    }
    // keep 0 still rounds: 0.6 to no decimals becomes "1" with point 1, and 0.4 becomes empty.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    // A carry can leave zeros at the end; they go, as in decimalOf.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// These are the first point digits, with '0' where the digits run out: "12" with point 4 gives
// "1200", and a point of 0 or less gives "".
std::string integerPart(const Decimal &d)
{
    std::string s;
    for (int i = 0; i < d.point; ++i)
        s += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
    return s;
}

// When point is negative, -point zeros come first, then the digits after the point: "25" with
// point -1 gives "025", which is 0.025.
std::string fractionPart(const Decimal &d)
{
    std::string s;
    for (int i = d.point < 0 ? d.point : 0; i < 0; ++i)
        s += '0';
    for (int i = std::max(d.point, 0); i < static_cast<int>(d.digits.size()); ++i)
        s += d.digits[static_cast<size_t>(i)];
    return s;
}

} // namespace

QString plainNumber(double value)
{
    const Decimal d = decimalOf(value);
    if (d.digits.empty())
        return QStringLiteral("0");
    std::string s = integerPart(d);
    // A value below 1 has no integer digits, so "0" stands before the point, as in "0.25".
    if (s.empty())
        s = "0";
    const std::string fraction = fractionPart(d);
    if (!fraction.empty())
        s += '.' + fraction;
    if (d.negative)
        s.insert(s.begin(), '-');
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString formatNumber(double value, const QString &pattern)
{
    if (pattern.isEmpty())
        return plainNumber(value);

    // The digit placeholders are the run from the first "0" or "#" to the
    // last; what stands before and after is literal text.
    qsizetype first = -1;
    qsizetype last = -1;
    // A ',' or '.' joins the run only after a placeholder; before one it stays in the prefix. Any
    // other character after a placeholder ends the scan, so in "#,##0.00 kr" the run is "#,##0.00"
    // and " kr" is the suffix.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'0' || c == u'#' || ((c == u',' || c == u'.') && first >= 0)) {
            if (first < 0)
                first = i;
            if (c == u'0' || c == u'#')
                last = i;
        } else if (first >= 0 && c != u',' && c != u'.') {
            break;
        }
    }
    // A pattern without "0" or "#" is returned as it stands, with no value in it.
    if (first < 0)
        return pattern;
    // A "." right after the last placeholder ("0.") still belongs to it.
    qsizetype stop = last + 1;
    if (stop < pattern.size() && pattern[stop] == u'.')
        ++stop;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(stop);
    const QString digits = pattern.mid(first, stop - first);

    const qsizetype pointAt = digits.indexOf(u'.');
    const QString integerPattern = pointAt < 0 ? digits : digits.left(pointAt);
    const QString fractionPattern = pointAt < 0 ? QString() : digits.mid(pointAt + 1);
    const bool grouped = integerPattern.contains(u',');
    const int minIntegerDigits = static_cast<int>(integerPattern.count(u'0'));
    const int requiredDecimals = static_cast<int>(fractionPattern.count(u'0'));
    const int maxDecimals = requiredDecimals + static_cast<int>(fractionPattern.count(u'#'));

    Decimal d = decimalOf(value);
    roundTo(d, maxDecimals);

    std::string integer = integerPart(d);
    // Only "0" placeholders force integer digits: with "#.##" the value 0.5 shows as ".5", and
    // with "0.##" it shows as "0.5".
    while (static_cast<int>(integer.size()) < minIntegerDigits)
        integer.insert(integer.begin(), '0');
    if (grouped) {
        // Commas go in from the right every three digits: "1234567" becomes "1,234,567".
        for (int i = static_cast<int>(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(static_cast<size_t>(i), 1, ',');
    }
    std::string fraction = fractionPart(d);
    fraction.resize(
        static_cast<size_t>(std::max<int>(static_cast<int>(fraction.size()), requiredDecimals)),
        '0');

    std::string number = integer;
    // A point with no fraction pattern after it ("0.") is always written, as in "5.". With "0.##"
    // a whole value drops the point, so 2 shows as "2".
    if (pointAt >= 0 && (!fraction.empty() || fractionPattern.isEmpty()))
        number += '.' + fraction;
    // -0.004 with "0.00" rounds to no digits and shows as "0.00".
    if (d.negative && !d.digits.empty())
        number.insert(number.begin(), '-');
    return prefix + QString::fromLatin1(number.data(), static_cast<qsizetype>(number.size()))
        + suffix;
}

} // namespace rzt
