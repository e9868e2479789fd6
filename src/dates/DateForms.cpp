#include "dates/DateForms.h"

#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/Text.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QTime>

#include <algorithm>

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
// Signs, blanks and the digits of other scripts are not accepted. The text
// is a date's year, month or day: four digits at most.
int digitsValue(QStringView digits) noexcept
{
    if (digits.isEmpty() || digits.size() > 4)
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

QString displayText(const QDate &date, const DateDisplay &display)
{
    const QString &calendar = display.calendar;
    const QString &sep = display.separator;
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

// How the year of a display form is written.
enum class YearForm {
    Roc, // ROC year, two or three digits
    Western, // four digits
    Century, // the last two digits of a year of this century ("20" in front)
};

// The display forms with a fixed layout: year, month and day, either joined
// by a separator or written as bare digits.
struct FixedForm
{
    YearForm year;
    bool bare; // shown without separators ("CCMMDD", "YYMMDD")
    bool exactLength; // blanks around the text make it unreadable
};

std::optional<FixedForm> fixedForm(const QString &calendar)
{
    if (calendar == QLatin1StringView("CC/MM/DD"))
        return FixedForm {YearForm::Roc, false, true};
    if (calendar == QLatin1StringView("CCMMDD"))
        return FixedForm {YearForm::Roc, true, false};
    if (calendar == QLatin1StringView("YYYY/MM/DD"))
        return FixedForm {YearForm::Western, false, true};
    if (calendar == QLatin1StringView("YY/MM/DD"))
        return FixedForm {YearForm::Century, false, false};
    if (calendar == QLatin1StringView("YYMMDD"))
        return FixedForm {YearForm::Century, true, false};
    return std::nullopt;
}

// The western year of a year typed in form; -1 (no year) stays -1.
int westernYearOf(YearForm form, int typed)
{
    if (typed < 0)
        return typed;
    switch (form) {
    case YearForm::Roc:
        return fromRocYear(typed);
    case YearForm::Century:
        return 2000 + typed;
    case YearForm::Western:
        break;
    }
    return typed;
}

std::optional<QDate> dateOf(int year, int month, int day)
{
    // digitsValue() is -1 for anything but digits, which QDate would take as
    // a year before Christ.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

// The length of the separator text starts with, 0 when there is none: a
// date's separator is gDateSep, or the storage form's "/" or "-". Nothing
// else separates the fields (114'11x01 and 114 11 01 are not dates).
qsizetype separatorLength(QStringView text, const QString &dateSep)
{
    if (!dateSep.isEmpty() && text.startsWith(dateSep))
        return dateSep.size();
    if (text.isEmpty())
        return 0;
    const QChar c = text.front();
    return c == QLatin1Char('/') || c == QLatin1Char('-') ? 1 : 0;
}

// A date in one of the fixed forms: year, separator, two-digit month,
// separator, two-digit day, or in the bare forms the same digits without
// separators. Year, month and day are made of ASCII digits only.
std::optional<QDate> readFixed(QStringView text, const FixedForm &form, const QString &dateSep)
{
    // ROC years have two digits, or three since 2011.
    const qsizetype leastDigits = form.year == YearForm::Western ? 4 : 2;
    const qsizetype mostDigits = form.year == YearForm::Roc ? 3 : leastDigits;
    for (qsizetype digits = leastDigits; digits <= mostDigits; ++digits) {
        if (text.size() <= digits)
            continue;
        const int year = digitsValue(text.first(digits));
        QStringView rest = text.sliced(digits);
        if (form.bare && rest.size() == 4) {
            if (const auto date = dateOf(westernYearOf(form.year, year), digitsValue(rest.first(2)),
                                         digitsValue(rest.sliced(2))))
                return date;
            continue;
        }
        // Separator, month, separator, day.
        const qsizetype first = separatorLength(rest, dateSep);
        if (first == 0 || rest.size() < first + 2)
            continue;
        const int month = digitsValue(rest.sliced(first, 2));
        rest = rest.sliced(first + 2);
        const qsizetype second = separatorLength(rest, dateSep);
        if (second == 0 || rest.size() != second + 2)
            continue;
        const int day = digitsValue(rest.sliced(second));
        if (const auto date = dateOf(westernYearOf(form.year, year), month, day))
            return date;
    }
    return std::nullopt;
}

// A date as formatDate() shows it with pattern: yyyy four digits, yy two
// digits of this century, mm and dd two digits, m and d one or two digits,
// every other character as it stands ("/" as the system separator). A
// pattern without year, month and day reads nothing.
std::optional<QDate> readByPattern(QStringView text, QStringView pattern)
{
    int year = -1;
    int month = -1;
    int day = -1;
    qsizetype at = 0;
    qsizetype p = 0;
    const auto take = [&](qsizetype least, qsizetype most, int *into) {
        qsizetype n = 0;
        while (n < most && at + n < text.size() && isAsciiDigit(text.at(at + n)))
            ++n;
        if (n < least)
            return false;
        *into = digitsValue(text.sliced(at, n));
        at += n;
        return true;
    };
    const auto token = [&](QLatin1StringView name) {
        if (!pattern.sliced(p).startsWith(name, Qt::CaseInsensitive))
            return false;
        p += name.size();
        return true;
    };
    while (p < pattern.size()) {
        bool ok = true;
        if (token(QLatin1StringView("yyyy"))) {
            ok = take(4, 4, &year);
        } else if (token(QLatin1StringView("yy"))) {
            ok = take(2, 2, &year);
            year += 2000;
        } else if (token(QLatin1StringView("mm"))) {
            ok = take(2, 2, &month);
        } else if (token(QLatin1StringView("dd"))) {
            ok = take(2, 2, &day);
        } else if (token(QLatin1StringView("m"))) {
            ok = take(1, 2, &month);
        } else if (token(QLatin1StringView("d"))) {
            ok = take(1, 2, &day);
        } else {
            const QChar expected
                = pattern.at(p) == QLatin1Char('/') ? kSystemDateSeparator : pattern.at(p);
            ok = at < text.size() && text.at(at) == expected;
            ++at;
            ++p;
        }
        if (!ok)
            return std::nullopt;
    }
    if (at != text.size() || year < 0 || month < 0 || day < 0)
        return std::nullopt;
    return dateOf(year, month, day);
}

// The date a text in the display form of the calendar stands for.
std::optional<QDate> readDisplayedDate(const QString &text, const DateDisplay &display)
{
    const QString &calendar = display.calendar;
    const QStringView typed = trimSpaces(text);
    if (typed.isEmpty())
        return std::nullopt;
    if (const std::optional<FixedForm> form = fixedForm(calendar)) {
        if (form->exactLength && typed.size() != text.size())
            return std::nullopt;
        return readFixed(typed, *form, display.separator);
    }
    if (const auto date = readByPattern(typed, calendar))
        return date;
    // Any other pattern takes dates of this century typed as YY/MM/DD.
    return readFixed(typed, FixedForm {YearForm::Century, false, false}, display.separator);
}

QString storageText(const QDate &date)
{
    return zeroPadded(date.year(), 4) + kStorageSeparator + zeroPadded(date.month(), 2)
        + kStorageSeparator + zeroPadded(date.day(), 2);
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
    // QDate rejects year 0, month 0 and 13, and days the month does not have.
    return dateOf(year, month, day);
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

QString DBDateDisp(const QVariant &value, const DateDisplay &display)
{
    QString shown;
    trap(QStringLiteral("DBDateDisp"), ShowErrMsg, [&] {
        if (const std::optional<QDate> date = dateOfValue(value))
            shown = displayText(*date, display);
    });
    return shown;
}

QString DBDateSave(const QString &text, const DateDisplay &display)
{
    QString stored;
    trap(QStringLiteral("DBDateSave"), ShowErrMsg, [&] {
        if (const std::optional<QDate> date = readDisplayedDate(text, display))
            stored = storageText(*date);
    });
    return stored;
}

QString dateAddSep(const QString &text, const DateDisplay &display)
{
    QString withSeparators;
    trap(QStringLiteral("dateAddSep"), ShowErrMsg, [&] {
        const QString &calendar = display.calendar;
        const std::optional<FixedForm> fixed = fixedForm(calendar);
        const QString &sep = display.separator;
        const bool bareDigits
            = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isAsciiDigit);
        if (text.contains(sep)) {
            withSeparators = text;
        } else if (!fixed && readByPattern(trimSpaces(text), calendar)) {
            // A pattern's own display needs nothing added.
            withSeparators = text;
        } else if (!bareDigits && readDisplayedDate(text, display)) {
            // Typed with another separator the form reads (95-03-15).
            withSeparators = text;
        } else if (text.size() == 6) {
            withSeparators = text.left(2) + sep + text.mid(2, 2) + sep + text.right(2);
        } else if (text.size() == 7 && fixed && fixed->year == YearForm::Roc) {
            // ROC years since 2011 have three digits: 1140315 -> 114/03/15.
            withSeparators = text.left(3) + sep + text.mid(3, 2) + sep + text.right(2);
        } else if (text.size() == 8) {
            withSeparators = text.left(4) + sep + text.mid(4, 2) + sep + text.right(2);
        }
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

bool usesRocYears(const DateDisplay &display)
{
    return display.calendar.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
}

QString yearText(int westernYear, const DateDisplay &display)
{
    return QString::number(usesRocYears(display) ? toRocYear(westernYear) : westernYear);
}

} // namespace rzt
