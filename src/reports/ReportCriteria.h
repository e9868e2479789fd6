#pragma once

#include "dates/DateForms.h"
#include "shell/Grid.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace rzt::reports {

class Session;

// What the reports read of the main window: the criteria texts, the selected
// stores, the check boxes, the option flags handed over in the settings
// store, the customer application and the hidden work tables. The main
// window binds its controls to one of these; the batch mode fills one from
// its arguments. Nothing here knows of widgets.
class ReportCriteria
{
public:
    ReportCriteria();
    Q_DISABLE_COPY_MOVE(ReportCriteria)

    // --- Criteria fields ----------------------------------------------------

    QString txtDateB; // begin date, display form
    QString txtDateE; // end date, display form
    QString txtYear; // year, ROC or western as the calendar setting says

    // Selected stores: row 0 is the title row, each further row holds one
    // store code in column 0. Only the title row means no store is selected.
    Grid fgStore;

    bool chkAddFree = false; // totals include complimentary items
    bool chkInvDetailWithRZT = false; // the invoice list includes head office
    bool chkCharts = false; // 附圖表: a page per chart after the table

    // --- Options -----------------------------------------------------------

    // From the settings store ("QM3"/"QM0301"); the reports compare them
    // with "Y". chkFreeAmt2 is kept as stored, the other two upper-cased.
    QString chkFreeAmt2;
    QString chkPayType3NI;
    QString chkTaxIsSales;
    // Parameter "CustApp"; "SP" shows the Q-card report.
    QString customerApplication;

    // --- Work tables the reports fill; never shown -------------------------

    static constexpr int kDesignedListColumns = 10; // fgList's width at start

    Grid fgList;
    Grid fgTmp;
    Grid fgDept;
    Grid fgKPType;
    Grid fgVIPNo;

    // --- Start values ----------------------------------------------------------

    // The window's start values for a run on day today: the option flags from
    // the settings store, no store selected, the dates from the first to the
    // last day of the month of today, the year of today, the customer
    // application from the parameter table ("" when the look-up fails).
    // Failures follow the failure rule under "InitForm" (warning box); what
    // was set until then stays.
    bool InitForm(const Session &session, const QDate &today);

    // The period the criteria name, as export file names show it, in the
    // display form: byYear the year field; else the month ("115/11") when
    // the dates span one whole month and the calendar ends with the day,
    // the day when they are one day, else "begin~end". "" when a field
    // holds no valid date (or year).
    QString periodText(bool byYear, const DateDisplay &display) const;

    // True when the Q-card report applies to this customer.
    bool showsQCardReport() const;

    // Empties fgStore to its title row: no store selected.
    void clearStores();

    // --- Figures of one store over a date range ------------------------------

    // The store's daily summaries over the range (dates in storage form):
    // order amount (with the complimentary amount when chkFreeAmt2 is "Y"),
    // discounts (discount plus price reductions), net sales (order amount
    // plus service minus discount and price reductions), customers, and the
    // net per customer rounded to a whole number, halves upward. All five
    // start at 0. False after a failure, logged with a warning box under
    // "fmQM0306_CalcDay_U_Total"; the outputs keep what was set.
    bool CalcDay_U_Total(const QString &pvStoreID, const QString &pvDateB, const QString &pvDateE,
                         double &pvOrderAmt, double &pvDiscount, double &pvSalesAmt,
                         double &pvCustTotal, double &pvCustAvgAmt) const;
    // The amount one department sold in the store over the range (order
    // items of a negative price left out), plus its complimentary amount
    // when chkFreeAmt2 is "Y"; the quantity goes to pvItemCount when given.
    // 0 after a failure, logged with a warning box under
    // "fmQM0306_CalcDayKPType"; pvItemCount is then left alone.
    double CalcDayKPType(const QString &pvStoreID, const QString &pvDateB, const QString &pvDateE,
                         const QString &pvKPType, double *pvItemCount = nullptr) const;

    // What CalcDayKPType gives for each of several departments, from two
    // statements (two more per hundred departments beyond the first):
    // amounts[i] and quantities[i] belong to pvKPTypes[i]. Each figure is
    // computed by the statement CalcDayKPType runs for that code, joined to
    // the others by "union all". A failure is logged with a warning box
    // under "fmQM0306_CalcDayKPType" and leaves every figure 0.
    struct DepartmentFigures
    {
        std::vector<double> amounts;
        std::vector<double> quantities;
    };
    DepartmentFigures departmentFigures(const QString &pvStoreID, const QString &pvDateB,
                                        const QString &pvDateE, const QStringList &pvKPTypes) const;

    // --- Field checks ------------------------------------------------------------

    // The check a date field makes when the user leaves it. Blank text is
    // accepted. Otherwise text becomes dateAddSep(text) and is accepted when
    // it is a valid date of the display form; when it is not, gMsg becomes
    // the catalogue's "ErrorDate" text, which goes to the status line, and
    // the answer is false. label names the field in the error log
    // ("txtDateB_Validate"); a run-time failure is logged there and accepts.
    static bool checkDateField(const Session &session, QString &text, const QString &label);
    // The year field's check: blank text and text that reads as a year are
    // accepted; anything else puts "只能輸入數字.." on the status line and
    // answers false. Run-time failures are logged under "txtYear_Validate"
    // and accept.
    static bool checkYearField(const Session &session, const QString &text);
    // Whether text reads as a year: one to four ASCII digits, blanks around
    // them allowed (no sign, point or exponent), making a western year from
    // 1 to 9999 - a ROC year under the ROC calendar, as usesRocYears() says.
    static bool readsAsYear(const QString &text, const DateDisplay &display);
};

} // namespace rzt::reports
