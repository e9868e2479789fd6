// Report H, the register invoice list: every invoice of the date range from
// the INVOICE table of the head office (on request) and of each selected
// store's own database, written into a second preview of its own.

#include "dates/DateForms.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "db/StoreConnection.h"
#include "db/StoreReader.h"
#include "output/PreviewDocument.h"
#include "output/PreviewPresenter.h"
#include "output/ReportPreview.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "shell/ErrorLog.h"
#include "shell/Failure.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/GridTexts.h"
#include "shell/Numbers.h"
#include "shell/RunJournal.h"
#include "shell/UserInterface.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <array>
#include <cmath>

namespace rzt::reports {

namespace {

// The pseudo-store code of the head office's own invoices.
const QString kHeadOffice = QStringLiteral("RZT");

// What a NULL amount in a computation is.
constexpr long kInvalidUseOfNull = 94;

// Floor of numerator / denominator, denominator > 0.
qint64 floorDivide(qint64 numerator, qint64 denominator)
{
    qint64 quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0)
        --quotient;
    return quotient;
}

// A plain decimal text ("-10.5", "1050", "1050.00") as units of 10^-scale;
// nothing when the text is not one, or too long to hold exactly.
struct Decimal
{
    qint64 units = 0;
    int scale = 0;
};

std::optional<Decimal> readDecimal(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    const QString whole = m.captured(2);
    QString fraction = m.captured(3);
    if (!m.hasMatch() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.size() + fraction.size() > 17 || fraction.size() > 6)
        return std::nullopt;
    const qint64 units = (whole + fraction).toLongLong();
    return Decimal {m.captured(1) == u'-' ? -units : units, int(fraction.size())};
}

qint64 powerOfTen(int exponent)
{
    qint64 value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

// units / 10^scale as plain decimal text, without trailing zeros.
QString decimalText(qint64 units, int scale)
{
    const qint64 unit = powerOfTen(scale);
    const qint64 whole = units / unit;
    qint64 rest = units % unit;
    QString text = QString::number(whole);
    if (units < 0 && whole == 0)
        text.prepend(u'-');
    if (rest == 0)
        return text;
    QString digits = QStringLiteral("%1").arg(std::abs(rest), scale, 10, QLatin1Char('0'));
    while (digits.endsWith(u'0'))
        digits.chop(1);
    return text + u'.' + digits;
}

// Tax and sales of an invoice total. The tax is the 5 % held in the total,
// floor(total ÷ 1.05 × 0.05 + 0.5), that is floor(total / 21 + 1/2): computed
// exactly on the decimal, so that a total of 10.5 (tax 0.5) gives 1.
struct TaxAndSales
{
    QString tax;
    QString sales;
};

TaxAndSales taxAndSales(const QString &total, const QString &invoice)
{
    if (total.isEmpty())
        throw Failure(kInvalidUseOfNull,
                      QStringLiteral("Invalid use of Null (InvAmt of invoice %1)").arg(invoice));
    if (const std::optional<Decimal> exact = readDecimal(total)) {
        const qint64 unit = powerOfTen(exact->scale);
        const qint64 tax = floorDivide(2 * exact->units + 21 * unit, 42 * unit);
        return {QString::number(tax), decimalText(exact->units - tax * unit, exact->scale)};
    }
    bool number = false;
    const double value = total.toDouble(&number);
    if (!number || !std::isfinite(value))
        throw Failure(
            FailureCode::TypeMismatch,
            QStringLiteral("Type mismatch (InvAmt \"%1\" of invoice %2)").arg(total, invoice));
    const double tax = std::floor(value / 21 + 0.5);
    return {plainNumber(tax), plainNumber(value - tax)};
}

// The time of issue "YYYY/MM/DD hh:mm"; a text that is no date stays as it is.
QString issueTime(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})(?:[ "
                       "T](\\d{1,2}):(\\d{2})(?::\\d{2}(?:\\.\\d*)?)?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return text;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    if (!date.isValid() || !time.isValid())
        return text;
    return date.toString(QStringLiteral("yyyy/MM/dd ")) + time.toString(QStringLiteral("HH:mm"));
}

// The fields of the statement, in its order.
enum Field { InvNo, FileDate, InvAmt, BNo, Remark, UserID, DelMark, FieldCount };

const QString kFormat
    = QStringLiteral("^1100#^1700#>950#>780#>950#>1#>900#>950#>1700#>950#^600#^1000;");
const QString kTitles = QStringLiteral(
    "發票號碼#日期#銷售額#稅額#總計#房號#統一編號#結帳別#信用卡號#經手人#狀態#分店別;");

// One invoice of store as a table line of twelve cells.
QString invoiceLine(const std::array<QString, FieldCount> &f, const QString &store)
{
    const TaxAndSales amounts = taxAndSales(f[InvAmt], f[InvNo]);
    const QString &remark = f[Remark];
    const bool card = remark.startsWith(QLatin1String("C/"));
    const QString payment = card ? QStringLiteral("信用卡") : remark;
    const QString cardNumber = card && remark.size() > 4 ? remark.mid(2) : QString();
    const QStringList cells = {f[InvNo],      issueTime(f[FileDate]),
                               amounts.sales, amounts.tax,
                               f[InvAmt],     QString(),
                               f[BNo],        payment,
                               cardNumber,    f[UserID].left(6),
                               f[DelMark],    store};
    return cells.join(u'#') + u';';
}

constexpr int kExportColumns = 13;
constexpr int kLeft = 0;
constexpr int kCentre = 1;

} // namespace

bool PrintINVDetailList3(Session &session, ReportCriteria &criteria, const QString &pvDateB,
                         const QString &pvDateE)
{
    GlobalSettings &g = session.settings();
    bool shown = false;
    trapRun(QStringLiteral("fmQM0214_PrintINVDetailList3"), ShowErrMsg, [&] {
        output::PreviewPresenter &presenter = session.previews();
        output::ReportPreview &frm = presenter.newBlankPreview();
        frm.fvHeader = QStringLiteral("收銀機發票明細表");
        frm.fvPeriod = criteria.periodText(false, session.dates());
        frm.ResetPage(kExportColumns);

        output::PreviewDocument &doc = frm.document();
        doc.TopMargin = 500;
        doc.FontFace = QStringLiteral("標楷體");
        doc.TableSeparators = QStringLiteral("#;");
        doc.LayoutValueA = 95;
        doc.LayoutValueB = 60;
        doc.BeginDocument();

        doc.TextAlignment = kLeft;
        doc.FontPoints = 12;
        const QString heading
            = QStringLiteral("查詢日期:") + pvDateB + QStringLiteral(" - ") + pvDateE;
        doc.WriteParagraph(heading);
        frm.AddFGLine(heading);
        doc.CursorY += 300;

        doc.FontPoints = 7;
        doc.TextAlignment = kCentre;
        doc.AddTableRows(kFormat, QString(), kTitles, std::nullopt, std::nullopt, true);
        frm.AddFGLine(kTitles);

        int rows = 0;
        const Grid &stores = criteria.fgStore;
        const std::array<const char *, FieldCount> names
            = {"Invno", "Filedate", "Invamt", "Bno", "Remark", "Userid", "Delmark"};
        QStringList fieldNames;
        for (const char *name : names)
            fieldNames << QLatin1String(name);
        auto statement = [&pvDateB, &pvDateE](const db::Connection &cnn) {
            return QStringLiteral(
                       "SELECT Invno, Filedate, Invamt, Bno, Remark, Userid, Delmark , POSID")
                + QStringLiteral(" From INVOICE ") + QStringLiteral("where opdate >= ")
                + QuotDate(pvDateB, cnn) + QStringLiteral(" and opdate <= ")
                + QuotDate(pvDateE, cnn) + QStringLiteral(" ORDER BY POSID , InvDate, InvNo");
        };
        // The invoices of one database, in print order; a code line in the
        // activity log when there are none.
        auto addInvoices = [&](const QString &code, const GridTexts &invoices) {
            if (invoices.rowCount() == 0) {
                WriteLog(code + QStringLiteral("沒有資料:") + pvDateB + u'-' + pvDateE);
                return;
            }
            const QString codeCell = tableCell(code, doc.TableSeparators);
            std::array<QString, FieldCount> fields;
            for (int invoice = 0; invoice < invoices.rowCount(); ++invoice) {
                for (int i = 0; i < FieldCount; ++i)
                    fields[size_t(i)] = tableCell(invoices.text(invoice, i), doc.TableSeparators);
                const QString line = invoiceLine(fields, codeCell);
                doc.AddTableRows(kFormat, kTitles, line, std::nullopt, std::nullopt, true);
                frm.AddFGLine(line);
                RunProgress row;
                row.rows = ++rows;
                row.pages = doc.PagesTotal();
                keepGoing(session.ui(), row);
            }
        };

        // Each position in turn tells the window where the run is, which
        // stops there when its user pressed 取消.
        RunProgress progress;
        progress.steps = stores.rowCount();
        progress.step = 1;
        progress.store = kHeadOffice;
        if (criteria.chkInvDetailWithRZT) {
            keepGoing(session.ui(), progress);
            db::Connection &cnn = session.headOffice();
            g.gSQL = statement(cnn);
            GridTexts invoices;
            invoices.setColumnCount(FieldCount);
            db::Recordset rs = cnn.execute(g.gSQL);
            if (!rs.eof()) {
                std::array<int, FieldCount> column {};
                for (int i = 0; i < FieldCount; ++i)
                    column[size_t(i)] = rs.fieldIndex(fieldNames[i]);
                for (; !rs.eof(); rs.moveNext()) {
                    const int invoice = invoices.rowCount();
                    invoices.insertRows(invoice, 1);
                    for (int i = 0; i < FieldCount; ++i)
                        invoices.setText(invoice, i, rs.text(column[size_t(i)]));
                }
            }
            rs.close();
            addInvoices(kHeadOffice, invoices);
        }

        // The stores' own databases, read side by side and handed over in
        // the list's order.
        std::vector<db::StoreReader::Store> storeList;
        for (int position = 1; position < stores.rowCount(); ++position)
            storeList.push_back({stores.text(position, 0), QString()});
        db::StoreReader reader(storeList, statement, fieldNames,
                               db::StoreReader::configuredConnections());
        for (int position = 1; position < stores.rowCount(); ++position) {
            const QString code = stores.text(position, 0);
            progress.step = position + 1;
            db::StoreRows read = reader.next(session.ui(), progress);
            if (!read.opened) {
                g.gMsg = read.errorText;
                WriteLog(g.gMsg);
                RunJournal::noteStoreLeftOut(code, g.gMsg);
                continue;
            }
            g.gMsg.clear();
            addInvoices(code, read.rows);
        }

        doc.FinishDocument();
        presenter.showBlankPreview(frm);
        shown = true;
    });
    return shown;
}

RunOutcome printInvoiceDetailList(Session &session, ReportCriteria &criteria)
{
    RunOutcome outcome = RunOutcome::Failed;
    UserInterface &ui = session.ui();
    trapRun(
        QStringLiteral("fmRZT0301_cmdPrintRptH_Click"), ShowErrMsg,
        [&] {
            session.checkHeadOffice();
            // No check for empty dates: an empty one matches no invoice.
            const QString dateB = DBDateSave(criteria.txtDateB, session.dates());
            const QString dateE = DBDateSave(criteria.txtDateE, session.dates());
            if (dateE < dateB) {
                DispElaMsg(session.ui(), QStringLiteral("結束日期比開始日期大, 請檢查"));
                outcome = RunOutcome::Stopped;
                return;
            }
            if (criteria.fgStore.rowCount() <= 1) {
                const QString message = QStringLiteral("請先選擇要查詢的分店");
                DispElaMsg(session.ui(), message);
                ui.messageDialog(message, QString(), true, QStringLiteral("確定"),
                                 QStringLiteral("取消"));
            }
            // The hourglass only: the main window stays in use.
            ui.setBusyPointer(true);
            if (PrintINVDetailList3(session, criteria, dateB, dateE))
                outcome = RunOutcome::Produced;
        },
        [&] { ui.setBusyPointer(false); });
    return outcome;
}

} // namespace rzt::reports
