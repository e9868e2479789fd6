/*
 * Carries out the report run frame: each member is one step that a report body calls in its own
 * order, from checking the criteria to building the preview document and showing it. Steps share
 * the run's state. checkDateRange sets the storage-form dates. beginTable stores the format and
 * titles that every later addRow reuses. m_rows counts rows across the run. The outcome starts as
 * Failed and becomes Stopped through stop or Produced through showPreview. runReport wraps the
 * body in trapRun, so the head-office check comes first and the busy pointer and disabled window
 * are undone on every exit path.
 */
#include "reports/ReportRun.h"

#include "dates/DateForms.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "output/PreviewPresenter.h"
#include "output/ReportPreview.h"
#include "reports/Session.h"
#include "shell/ErrorLog.h"
#include "shell/Failure.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Numbers.h"
#include "shell/UserInterface.h"

#include <QFileInfo>

namespace rzt::reports {

namespace {

// Font size and alignment that writeHeading sets for every heading line; the table's own settings
// replace them in beginTable.
constexpr double kHeadingPoints = 12;
constexpr int kLeft = 0;

} // namespace

ReportRun::ReportRun(Session &session, ReportCriteria &criteria, const FrameSettings &settings)
    : m_session(session)
    , m_criteria(criteria)
    , m_settings(settings)
{ }

output::ReportPreview &ReportRun::preview() const
{
    return m_session.previews().reportPreview();
}

output::PreviewDocument &ReportRun::document() const
{
    return preview().document();
}

bool ReportRun::checkDateRange()
{
    const DateDisplay display = m_session.dates();
    // Both fields are converted before either is checked, so m_dateB and m_dateE are overwritten
    // even when the run stops; after a true answer they hold the checked range.
    m_dateB = DBDateSave(m_criteria.txtDateB, display);
    m_dateE = DBDateSave(m_criteria.txtDateE, display);
    if (m_dateB.isEmpty() || m_dateE.isEmpty()) {
        stop(QStringLiteral("請輸入統計日期"));
        return false;
    }
    // The storage form has a fixed width, so text order is date order.
    if (m_dateB > m_dateE) {
        stop(QStringLiteral("日期輸入錯誤"));
        return false;
    }
    return true;
}

bool ReportRun::checkStores()
{
    // Row 0 is the title row, so one selected store gives two rows; a grid holding only its title
    // stops the run.
    if (m_criteria.fgStore.rowCount() > 1)
        return true;
    stop(m_settings.noStoreMessage);
    return false;
}

void ReportRun::stop(const QString &message)
{
    DispElaMsg(m_session.ui(), message);
    // The outcome only takes effect if the body returns normally afterwards; runReport reports it
    // because trapRun then completes.
    m_outcome = RunOutcome::Stopped;
}

QStringList ReportRun::storeCodes() const
{
    QStringList codes;
    const Grid &stores = m_criteria.fgStore;
    // Starts at row 1 to skip the title row.
    for (int row = 1; row < stores.rowCount(); ++row)
        codes << stores.text(row, 0);
    return codes;
}

QString ReportRun::storeListText() const
{
    QStringList literals;
    for (const QString &code : storeCodes())
        literals << QuotStr(code);
    // Used both in statements and in the heading, which strips the quotes: 'S01','S02' shows as
    // S01,S02.
    return literals.join(u',');
}

QStringList ReportRun::dateAndStoreHeading() const
{
    return {QStringLiteral("統計日期:") + m_criteria.txtDateB + QStringLiteral(" - ")
                + m_criteria.txtDateE,
            QStringLiteral("分店名稱:") + storeListText().remove(u'\'')};
}

void ReportRun::enterBusy()
{
    m_session.ui().setMainWindowBusy(true);
    m_session.ui().setMainWindowEnabled(false);
}

void ReportRun::preparePreview()
{
    output::ReportPreview &frm = preview();
    frm.ResetPage(m_settings.exportColumns);
    frm.fvHeader = m_settings.title;
    frm.fvPeriod = m_criteria.periodText(m_settings.byYear, m_session.dates());
    frm.AddFGLine(m_settings.title);
    frm.fvProgID = m_session.programName() + m_settings.tag;

    output::PreviewDocument &doc = frm.document();
    doc.PageOrientation = m_settings.orientation;
    if (m_settings.leftMargin)
        doc.LeftMargin = *m_settings.leftMargin;
    if (m_settings.rightMargin)
        doc.RightMargin = *m_settings.rightMargin;
    // The heading cells are made with these separators, so they must be set before writeHeading
    // runs.
    doc.TableSeparators = kFrameSeparators;
    doc.BeginDocument();
}

void ReportRun::writeHeading(const QStringList &lines)
{
    output::ReportPreview &frm = preview();
    output::PreviewDocument &doc = frm.document();
    doc.FontPoints = kHeadingPoints;
    doc.TextAlignment = kLeft;
    // A heading line is one cell of the export: a store code holding a
    // separator must not split it.
    for (const QString &text : lines) {
        // With "|;" as separators, a code such as S|01 is written as S｜01 and stays one cell.
        const QString line = tableCell(text, doc.TableSeparators);
        doc.WriteParagraph(line);
        frm.AddFGLine(line);
    }
    doc.CursorY += m_settings.headingGap;
}

void ReportRun::beginTable(const QString &format, const QString &titles,
                           std::optional<int> titleShade)
{
    m_format = format;
    m_titles = titles;
    output::PreviewDocument &doc = document();
    doc.FontPoints = m_settings.tableFontPoints;
    if (m_settings.tableAlignment)
        doc.TextAlignment = *m_settings.tableAlignment;
    // The title row has an empty header; later rows pass the titles as their header, to repeat on
    // each new page.
    doc.AddTableRows(m_format, QString(), m_titles, std::nullopt, titleShade, true);
    preview().AddFGLine(m_titles);
}

void ReportRun::addRow(const QString &line, std::optional<int> headerShade)
{
    output::PreviewDocument &doc = document();
    doc.AddTableRows(m_format, m_titles, line, headerShade, std::nullopt, true);
    preview().AddFGLine(line);
    RunProgress progress;
    // The count runs over every table of the run, not only the current one; the progress report
    // also carries the page total so far.
    progress.rows = ++m_rows;
    progress.pages = doc.PagesTotal();
    keepGoing(m_session.ui(), progress);
}

void ReportRun::atStore(const QString &store, const QString &day)
{
    RunProgress progress;
    progress.store = store;
    progress.day = day;
    keepGoing(m_session.ui(), progress);
}

int ReportRun::exportRow() const
{
    return preview().ExportGrid().rowCount();
}

void ReportRun::addChart(output::ReportChart chart)
{
    preview().addChart(std::move(chart));
}

void ReportRun::finishDocument()
{
    // Chart pages are added before FinishDocument, so the page stamping covers them too.
    if (m_criteria.chkCharts)
        preview().addChartPages();
    document().FinishDocument();
}

void ReportRun::showPreview()
{
    m_session.previews().showReportPreview();
    m_outcome = RunOutcome::Produced;
}

void ReportRun::finish()
{
    finishDocument();
    // The pointer is reset before the modal preview; the window stays disabled until runReport's
    // exit step enables it.
    m_session.ui().setMainWindowBusy(false);
    showPreview();
}

db::Recordset ReportRun::execute(const QString &sql)
{
    GlobalSettings &g = m_session.settings();
    g.gSQL = sql;
    return m_session.headOffice().execute(g.gSQL);
}

RunOutcome runReport(Session &session, ReportCriteria &criteria, const FrameSettings &settings,
                     const std::function<void(ReportRun &)> &body)
{
    ReportRun run(session, criteria, settings);
    UserInterface &ui = session.ui();
    // If the body fails, trapRun logs the failure through ShowErrMsg under the report's label, and
    // both exit steps still run.
    const bool completed = trapRun(
        settings.label, ShowErrMsg,
        [&] {
            session.checkHeadOffice();
            body(run);
        },
        [&] { ui.setMainWindowBusy(false); }, [&] { ui.setMainWindowEnabled(true); });
    // A body that returns without stop or showPreview leaves m_outcome at its initial Failed.
    return completed ? run.outcome() : RunOutcome::Failed;
}

double fieldNumber(const db::Recordset &rs, const QString &field)
{
    return leadingNumber(rs.text(field));
}

QString tableCell(const QString &text, const QString &separators)
{
    QString cell = text;
    for (const QChar separator : separators) {
        // The full-width forms of the ASCII characters lie 0xFEE0 above them.
        if (separator.unicode() > 0x20 && separator.unicode() < 0x7F)
            cell.replace(separator, QChar(separator.unicode() + 0xFEE0));
    }
    return cell;
}

} // namespace rzt::reports
