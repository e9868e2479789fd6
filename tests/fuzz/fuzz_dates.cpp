// The date forms: any text typed in every display form and separator. What
// is accepted is a well-formed storage date, and its display reads back to
// the same date.

#include "FuzzSupport.h"

#include "dates/DateForms.h"
#include "shell/Text.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    static const bool started = (fuzz::quietStart(), true);
    (void)started;
    static const QStringList calendars {QStringLiteral("CC/MM/DD"),   QStringLiteral("YYYY/MM/DD"),
                                        QStringLiteral("YY/MM/DD"),   QStringLiteral("CCMMDD"),
                                        QStringLiteral("YYMMDD"),     QStringLiteral("YYYY/MM"),
                                        QStringLiteral("dd.mm.yyyy"), QStringLiteral("m/d/yyyy")};
    static const QStringList separators {QStringLiteral("/"), QStringLiteral("-"),
                                         QStringLiteral(".")};
    FuzzedDataProvider input(data, size);
    const QString text = fuzz::takeText(input, 32);

    // The storage form reader: only the well-formed ten-character form.
    if (const auto date = readDate(text)) {
        FUZZ_CHECK(date->isValid() && text.size() == 10, fuzz::visible(text));
        FUZZ_CHECK(formatDate(*date, QStringLiteral("yyyy/mm/dd"))
                       == QString(text).replace(u'-', u'/'),
                   fuzz::visible(text));
    }

    for (const QString &calendar : calendars) {
        for (const QString &sep : separators) {
            const DateDisplay display {calendar, sep};
            const QString stored = DBDateSave(text, display);
            if (stored.isEmpty())
                continue;
            const QString where = fuzz::visible(text) + u' ' + calendar + u' ' + sep
                + QStringLiteral(" saved ") + fuzz::visible(stored);
            // Only digits and separators make a date: gDateSep, "/" and "-",
            // and in a pattern the characters it copies. Blanks around it
            // are dropped by the forms that allow them.
            const bool pattern = calendar.contains(u'd', Qt::CaseInsensitive)
                && calendar != QStringLiteral("CC/MM/DD") && calendar != QStringLiteral("YY/MM/DD")
                && calendar != QStringLiteral("YYYY/MM/DD") && calendar != QStringLiteral("CCMMDD")
                && calendar != QStringLiteral("YYMMDD");
            for (const QChar c : trimSpaces(text)) {
                const bool allowed = (c >= u'0' && c <= u'9') || sep.contains(c) || c == u'/'
                    || c == u'-' || (pattern && !c.isLetter() && calendar.contains(c));
                FUZZ_CHECK(allowed, where + QStringLiteral(" holds ") + fuzz::visible(QString(c)));
            }
            const auto date = readDate(stored);
            FUZZ_CHECK(date && stored.size() == 10 && stored[4] == u'/' && stored[7] == u'/',
                       where);
            const QString shown = DBDateDisp(stored, display);
            FUZZ_CHECK(!shown.isEmpty(), where);
            // A display without the day cannot name the date it came from.
            if (calendar == QStringLiteral("YYYY/MM"))
                continue;
            FUZZ_CHECK(DBDateSave(shown, display) == stored,
                       where + QStringLiteral(" shown ") + fuzz::visible(shown)
                           + QStringLiteral(" read back ")
                           + fuzz::visible(DBDateSave(shown, display)));
        }
    }
    return 0;
}
