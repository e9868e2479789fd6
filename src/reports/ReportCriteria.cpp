/*
 * Holds the report window's criteria: the date range, the year, the store grid, the work table and
 * several options. The constructor sizes the grids. InitForm fills the defaults from stored
 * settings and a given date. periodText turns the criteria into heading text. The check functions
 * validate the date and year fields as the user edits them, report a rejection through the user
 * interface, and return whether the text was accepted.
 */
#include "reports/ReportCriteria.h"

#include "dates/DateForms.h"
#include "db/Lookups.h"
#include "reports/Session.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/SettingsStore.h"
#include "shell/Text.h"
#include "shell/UserInterface.h"
#include "startup/MessageCatalogue.h"

namespace rzt::reports {

namespace {

const QString kOptionsApplication = QStringLiteral("QM3");
const QString kOptionsSection = QStringLiteral("QM0301");

} // namespace

ReportCriteria::ReportCriteria()
{
    // Row 0 is the store grid's title row; callers treat a row count of 1 as no store chosen.
    fgStore.setRowCount(1);
    fgStore.setColumnCount(1);
    // The work table starts as the window designed it: ten columns. Report F
    // sizes its export grid by it until report A, B or C lays it out anew.
    fgList.setColumnCount(kDesignedListColumns);
}

bool ReportCriteria::InitForm(const Session &session, const QDate &today)
{
    return trap(QStringLiteral("InitForm"), ShowErrMsg, [&] {
        chkFreeAmt2
            = ReadSetting(kOptionsApplication, kOptionsSection, QStringLiteral("chkFreeAmt2"));
        // Resetting the store grid leaves only its fixed title row, so every run after InitForm
        // starts with no store selected.
        clearStores();
        const DateDisplay display = session.dates();
        txtDateB = DBDateDisp(firstDayOfMonth(today), display);
        txtDateE = DBDateDisp(lastDayOfMonth(today), display);
        txtYear = yearText(today.year(), display);
        chkPayType3NI
            = ReadSetting(kOptionsApplication, kOptionsSection, QStringLiteral("chkPayType3NI"))
                  .toUpper();
        chkTaxIsSales
            = ReadSetting(kOptionsApplication, kOptionsSection, QStringLiteral("chkTaxIsSales"))
                  .toUpper();
        // When the CustApp parameter is not found, the text is cleared, so showsQCardReport
        // answers false.
        QString custApp;
        if (!getParamValue(session.settings(), QStringLiteral("CustApp"), custApp))
            custApp.clear();
        customerApplication = custApp;
    });
}

QString ReportCriteria::periodText(bool byYear, const DateDisplay &display) const
{
    if (byYear)
        return readsAsYear(txtYear, display) ? txtYear.trimmed() : QString();
    // Both dates must read as dates after storage conversion, or the period is empty.
    const std::optional<QDate> first = readDate(DBDateSave(txtDateB, display));
    const std::optional<QDate> last = readDate(DBDateSave(txtDateE, display));
    if (!first || !last)
        return {};
    const QString begin = DBDateDisp(*first, display);
    if (*first == *last)
        return begin;
    // A range from the 1st to the last day of that same month shows as the month alone. With a
    // day-last calendar, the final three characters (separator and day) are cut from the first
    // date; any other range shows as "first~last".
    const bool wholeMonth = first->day() == 1 && *last == lastDayOfMonth(*first);
    if (wholeMonth && display.calendar.endsWith(QLatin1String("DD"), Qt::CaseInsensitive)
        && begin.size() > 3)
        return begin.chopped(3); // the separator and the day
    return begin + QLatin1Char('~') + DBDateDisp(*last, display);
}

bool ReportCriteria::showsQCardReport() const
{
    return customerApplication == QLatin1String("SP");
}

void ReportCriteria::clearStores()
{
    fgStore.setFixedRowCount(1);
    fgStore.setRowCount(1);
    fgStore.setColumnCount(1);
}

bool ReportCriteria::checkDateField(const Session &session, QString &text, const QString &label)
{
    bool accepted = true;
    trap(label, ShowErrMsg, [&] {
        // An empty field is accepted. Otherwise the separators are added to the text in place, and
        // the text is rejected only when it cannot be converted for storage.
        if (text.trimmed().isEmpty())
            return;
        const DateDisplay display = session.dates();
        text = dateAddSep(text, display);
        if (!DBDateSave(text, display).isEmpty())
            return;
        GlobalSettings &g = session.settings();
        g.gMsg = LocalMsg(QStringLiteral("ErrorDate"));
        DispElaMsg(session.ui(), g.gMsg);
        accepted = false;
    });
    return accepted;
}

bool ReportCriteria::checkYearField(const Session &session, const QString &text)
{
    bool accepted = true;
    trap(QStringLiteral("txtYear_Validate"), ShowErrMsg, [&] {
        // An empty year field is accepted as well as any text readsAsYear takes.
        if (text.trimmed().isEmpty() || readsAsYear(text, session.dates()))
            return;
        GlobalSettings &g = session.settings();
        g.gMsg = QStringLiteral("只能輸入數字..");
        DispElaMsg(session.ui(), g.gMsg);
        accepted = false;
    });
    return accepted;
}

bool ReportCriteria::readsAsYear(const QString &text, const DateDisplay &display)
{
    // Only one to four ASCII digits qualify; signs, spaces inside the digits and longer texts are
    // refused.
    const QStringView digits = trimSpaces(text);
    if (digits.isEmpty() || digits.size() > 4)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int typed = digits.toInt();
    // ROC-year displays are converted before the range check, so the 1 to 9999 bound applies to
    // the converted year. Outside ROC, "0" fails and "2024" passes.
    const int year = usesRocYears(display) ? fromRocYear(typed) : typed;
    return year >= 1 && year <= 9999;
}

} // namespace rzt::reports
