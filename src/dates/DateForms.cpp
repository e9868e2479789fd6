#include "dates/DateForms.h"

#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Numbers.h"
#include "shell/Text.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QTime>

namespace rzt {

namespace {

// The date separator of the systems the program serves; the "/" of a
// formatDate() pattern stands for it.
constexpr QLatin1Char kSystemDateSeparator('/');
// The separator of the storage form.
constexpr QLatin1Char kStorageSeparator('/');

bool isAsciiDigit(QChar c) noexcept
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a text made of ASCII digits only, or -1 for any other text.
// Signs, blanks and the digits of other scripts are not accepted.
int digitsValue(QStringView digits) noexcept
{
    if (digits.isEmpty())
        return -1;
    int value = 0;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString zeroPadded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// ROC years are shown with at least two digits: 5 as "05", 100 as "100".
QString rocYearText(int westernYear)
{
    return zeroPadded(toRocYear(westernYear), 2);
}

// " HH:MM" or " HH:MM:SS", a valid time of day.
bool isTimeOfDaySuffix(QStringView suffix)
{
    if (suffix.size() != 6 && suffix.size() != 9)
        return false;
    if (suffix.at(0) != QLatin1Char(' ') || suffix.at(3) != QLatin1Char(':'))
        return false;
    const int hour = digitsValue(suffix.sliced(1, 2));
    const int minute = digitsValue(suffix.sliced(4, 2));
    int second = 0;
    if (suffix.size() == 9) {
        if (suffix.at(6) != QLatin1Char(':'))
            return false;
        second = digitsValue(suffix.sliced(7, 2));
    }
    return QTime::isValid(hour, minute, second);
}

// A date, or a date followed by a time of day as the database writes it
// ("2006/03/15 18:30:00").
std::optional<QDate> readDateTimeText(QStringView text)
{
    const std::optional<QDate> date = readDate(text.left(10));
    if (!date)
        return std::nullopt;
    const QStringView suffix = text.sliced(10);
    if (!suffix.isEmpty() && !isTimeOfDaySuffix(suffix))
        return std::nullopt;
    return date;
}

std::optional<QDate> dateOfValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        if (const QDate date = value.toDate(); date.isValid())
            return date;
        break;
    case QMetaType::QDateTime:
        if (const QDateTime dateTime = value.toDateTime(); dateTime.isValid())
            return dateTime.date();
        break;
    case QMetaType::QString:
        return readDateTimeText(trimSpaces(value.toString()).toString());
    default:
        break;
    }
    return std::nullopt;
}

QString displayText(const QDate &date)
{
    const GlobalSettings &settings = globals();
    const QString &calendar = settings.gCalendar;
    const QString &sep = settings.gDateSep;
    const QString month = zeroPadded(date.month(), 2);
    const QString day = zeroPadded(date.day(), 2);

    if (calendar == QLatin1StringView("CC/MM/DD"))
        return rocYearText(date.year()) + sep + month + sep + day;
    if (calendar == QLatin1StringView("YYYY/MM/DD"))
        return zeroPadded(date.year(), 4) + sep + month + sep + day;
    if (calendar == QLatin1StringView("YY/MM/DD"))
        return zeroPadded(date.year() % 100, 2) + sep + month + sep + day;
    if (calendar == QLatin1StringView("CCMMDD"))
        return rocYearText(date.year()) + month + day;
    // "YYYY/MM", "YYMMDD" and every other format are patterns.
    return formatDate(date, calendar);
}

} // namespace

std::optional<QDate> readDate(QStringView text)
{
    if (text.size() != 10)
        return std::nullopt;
    const QChar sep = text.at(4);
    if ((sep != QLatin1Char('/') && sep != QLatin1Char('-')) || text.at(7) != sep)
        return std::nullopt;
    const int year = digitsValue(text.sliced(0, 4));
    const int month = digitsValue(text.sliced(5, 2));
    const int day = digitsValue(text.sliced(8, 2));
    // digitsValue() is -1 for anything but digits, which QDate would take
    // as a year before Christ. QDate itself rejects year 0, month 0 and 13,
    // and days the month does not have.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

QString formatDate(const QDate &date, const QString &pattern)
{
    if (!date.isValid())
        return QString();

    const QStringView rest(pattern);
    const auto tokenAt = [&rest](qsizetype at, QLatin1StringView token) {
        return rest.sliced(at).startsWith(token, Qt::CaseInsensitive);
    };

    QString text;
    text.reserve(pattern.size() + 4);
    qsizetype at = 0;
    while (at < pattern.size()) {
        if (tokenAt(at, QLatin1StringView("yyyy"))) {
            text += zeroPadded(date.year(), 4);
            at += 4;
        } else if (tokenAt(at, QLatin1StringView("yy"))) {
            text += zeroPadded(date.year() % 100, 2);
            at += 2;
        } else if (tokenAt(at, QLatin1StringView("mm"))) {
            text += zeroPadded(date.month(), 2);
            at += 2;
        } else if (tokenAt(at, QLatin1StringView("dd"))) {
            text += zeroPadded(date.day(), 2);
            at += 2;
        } else if (tokenAt(at, QLatin1StringView("m"))) {
            text += QString::number(date.month());
            ++at;
        } else if (tokenAt(at, QLatin1StringView("d"))) {
            text += QString::number(date.day());
            ++at;
        } else if (pattern.at(at) == QLatin1Char('/')) {
            text += kSystemDateSeparator;
            ++at;
        } else {
            text += pattern.at(at);
            ++at;
        }
    }
    return text;
}

QString DBDateDisp(const QVariant &value)
{
    QString shown;
    trap(QStringLiteral("DBDateDisp"), ShowErrMsg, [&] {
        if (const std::optional<QDate> date = dateOfValue(value))
            shown = displayText(*date);
    });
    return shown;
}

QString DBDateSave(const QString &text)
{
    QString stored;
    trap(QStringLiteral("DBDateSave"), ShowErrMsg, [&] {
        const QString &calendar = globals().gCalendar;
        const QString typed = trimSpaces(text).toString();

        // The lengths are those of the text as typed, blanks included.
        if (calendar == QLatin1StringView("CC/MM/DD")) {
            // Two-digit ROC years, and since 2011 (ROC 100) three-digit ones
            // as the program itself displays them.
            const qsizetype yearDigits = text.size() == 8 ? 2
                : text.size() == 9 && typed.size() == 9   ? 3
                                                          : 0;
            if (yearDigits == 0)
                return;
            const int year = fromRocYear(static_cast<int>(leadingNumber(typed.left(yearDigits))));
            const QString candidate = QString::number(year) + kStorageSeparator
                + typed.mid(yearDigits + 1, 2) + kStorageSeparator + typed.right(2);
            if (readDate(candidate))
                stored = candidate;
        } else if (calendar == QLatin1StringView("YYYY/MM/DD")) {
            if (text.size() != 10)
                return;
            if (readDate(typed))
                stored = typed;
        } else {
            // Two-digit years of this century; other formats simply fail to
            // read with the prefix.
            const QString candidate = QStringLiteral("20") + typed;
            if (readDate(candidate))
                stored = candidate;
        }
    });
    return stored;
}

QString dateAddSep(const QString &text)
{
    QString withSeparators;
    trap(QStringLiteral("dateAddSep"), ShowErrMsg, [&] {
        const QString &sep = globals().gDateSep;
        if (text.contains(sep))
            withSeparators = text;
        else if (text.size() == 6)
            withSeparators = text.left(2) + sep + text.mid(2, 2) + sep + text.right(2);
        else if (text.size() == 8)
            withSeparators = text.left(4) + sep + text.mid(4, 2) + sep + text.right(2);
    });
    return withSeparators;
}

QDate firstDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate lastDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

bool usesRocYears()
{
    return globals().gCalendar.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
}

QString yearText(int westernYear)
{
    return QString::number(usesRocYears() ? toRocYear(westernYear) : westernYear);
}

} // namespace rzt
