#include "BatchMode.h"
#include "BatchOptions.h"
#include "BatchTranslation.h"

#include "dates/DateForms.h"
#include "db/Lookups.h"
#include "dialogs/StoreSelection.h"
#include "output/ExportFiles.h"
#include "output/PageRenderer.h"
#include "output/PreviewPresenter.h"
#include "output/ReportPreview.h"
#include "reports/CriteriaMemory.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "shell/Codepage.h"
#include "shell/ErrorLog.h"
#include "shell/Failure.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Interruption.h"
#include "shell/ProgramLocation.h"
#include "shell/RunJournal.h"
#include "shell/SafeFile.h"
#include "shell/Text.h"
#include "shell/UserInterface.h"
#include "startup/ButtonHost.h"
#include "startup/MessageCatalogue.h"
#include "startup/ProgramParameters.h"
#include "startup/RightsCheck.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace rzt::batch {

namespace {

// A message of the batch mode's own, in its language (BatchTranslation.h).
QString tr(const char *english)
{
    return QCoreApplication::translate("rzt0301", english);
}

void writeTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = QStringLiteral("rzt0301: %1\n").arg(text).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// What went wrong: on standard error, always.
void say(const QString &text)
{
    writeTo(stderr, text);
}

// Lines that tell what a run that went well did: on standard output,
// unless --quiet.
bool quietSuccess = false;
void tell(const QString &text)
{
    if (!quietSuccess)
        writeTo(stdout, text);
}

// The console, plus a progress line while a report runs when standard error
// is a terminal. Every message first clears that line.
class BatchUserInterface : public ConsoleUserInterface
{
public:
    BatchUserInterface()
        : m_terminal(isatty(STDERR_FILENO) == 1)
    { }
    ~BatchUserInterface() override { clearProgress(); }

    void setReport(const QString &id) { m_report = id; }
    // A run that lays out no pages shows no page count.
    void setCountsPages(bool counts) { m_countsPages = counts; }

    // The status line's messages are held back to the end of the run: on
    // standard output when it was produced (nothing with --quiet), on
    // standard error when it was not. With --quiet boxes and dialogs are
    // held too; without it they are written at once, on standard error.
    void setQuiet()
    {
        m_quiet = true;
        m_terminal = false; // no progress line either
    }
    void releaseHeld(bool produced)
    {
        std::FILE *stream = produced ? stdout : stderr;
        if (!(produced && m_quiet)) {
            for (const QByteArray &line : std::as_const(m_held))
                std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
            std::fflush(stream);
        }
        m_held.clear();
    }

    MessageAnswer messageBox(const QString &text, const QString &title, MessageIcon icon,
                             MessageButtons buttons) override
    {
        clearProgress();
        if (m_quiet) {
            hold(title, text);
            return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
        }
        return ConsoleUserInterface::messageBox(text, title, icon, buttons);
    }
    void statusMessage(const QString &text, int) override
    {
        clearProgress();
        // Emptying the status line says nothing on the console.
        if (!text.isEmpty())
            hold(QString(), text);
    }
    bool messageDialog(const QString &text, const QString &title, bool onlyOk,
                       const QString &okCaption, const QString &cancelCaption) override
    {
        clearProgress();
        if (m_quiet) {
            hold(title, text);
            return true;
        }
        return ConsoleUserInterface::messageDialog(text, title, onlyOk, okCaption, cancelCaption);
    }
    void beep() override
    {
        if (!m_quiet)
            ConsoleUserInterface::beep();
    }
    void reportProgress(int rows, int pages) override
    {
        m_rows = rows;
        m_pages = pages;
        if (!m_terminal || (m_shown && m_clock.isValid() && m_clock.elapsed() < 100))
            return;
        m_clock.start();
        QString where = m_step;
        if (m_waited > 0)
            where += QStringLiteral(" waited %1 s").arg(m_waited);
        if (!m_stores.isEmpty())
            where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + m_stores;
        if (!where.isEmpty())
            where += QStringLiteral(", ");
        QString counts = QStringLiteral("%1 rows").arg(rows);
        if (m_countsPages)
            counts += QStringLiteral(", %1 pages").arg(pages);
        const QByteArray line = QStringLiteral("\rrzt0301: report %1: %2%3 \033[K")
                                    .arg(m_report, where, counts)
                                    .toUtf8();
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        std::fflush(stderr);
        m_shown = true;
    }
    // A step drawn at once when the line has not changed for a while (a
    // store whose database is slow to answer); quick steps wait their turn.
    void reportStep(const QString &where) override
    {
        m_step = where;
        m_waited = 0;
        reportProgress(m_rows, m_pages);
    }
    void reportWaiting(int seconds) override
    {
        m_waited = seconds;
        m_clock.invalidate(); // drawn at once
        reportProgress(m_rows, m_pages);
    }
    // Stores read side by side: "12/200 stores done, waiting for S13 S17".
    void reportStores(int done, int of, const QStringList &awaited) override
    {
        constexpr int kNamed = 4;
        m_stores = of > 0 ? QStringLiteral("%1/%2 stores done").arg(done).arg(of)
                          : QStringLiteral("%1 stores done").arg(done);
        if (!awaited.isEmpty()) {
            m_stores += QStringLiteral(", waiting for ") + awaited.mid(0, kNamed).join(u' ');
            if (awaited.size() > kNamed)
                m_stores += QStringLiteral(" and %1 more").arg(awaited.size() - kNamed);
        }
        reportProgress(m_rows, m_pages);
    }
    void clearProgress()
    {
        if (!m_shown)
            return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_shown = false;
    }

private:
    // The line the console would write.
    void hold(const QString &title, const QString &text)
    {
        QString line = text;
        line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (!title.isEmpty())
            line.prepend(title + QLatin1String(": "));
        m_held << line.toUtf8() + '\n';
    }

    bool m_terminal;
    bool m_quiet = false;
    bool m_countsPages = true;
    QList<QByteArray> m_held;
    bool m_shown = false;
    QString m_report;
    QString m_step; // the store (and day) a report is at
    int m_waited = 0; // seconds its connection has not answered
    QString m_stores; // stores done and awaited, when read side by side
    int m_rows = 0;
    int m_pages = 0;
    QElapsedTimer m_clock;
};

// The buttons the rights check hid: the batch mode runs only what the
// window would offer.
class HiddenButtons : public ButtonHost
{
public:
    bool hideButton(const QString &name) override
    {
        m_hidden.insert(name.toLower());
        return true;
    }
    bool isHidden(const QString &name) const { return m_hidden.contains(name.toLower()); }

private:
    QSet<QString> m_hidden;
};

// The start-up sequence without the main window: settings, message
// catalogue, head-office connection, database parameters, rights check.
// Throws ProgramEnd when it ends the program.
void startUp(const ProgramLocation &where, ButtonHost &buttons)
{
    const bool completed = trap(QStringLiteral("sub_Main"), ShowErrMsg, [&] {
        InitProgram(where);
        RequireRight(where.executableName, &buttons);
    });
    if (!completed)
        throw ProgramEnd(StartupEnded);
}

// Every store of every listed zone, as the store dialog gives them with
// "選擇所有的分店".
bool selectAllStores(const reports::Session &session, reports::ReportCriteria &criteria)
{
    dialogs::StoreSelection selection(session.settings());
    selection.load();
    return selection.selectStoreToGrid(criteria.fgStore, [&] {
        return selection.selectStore([&] {
            selection.selectAllClicked(true);
            selection.okClicked();
        });
    });
}

// A date option's text as its field takes it: a YYYY-MM-DD date in the
// suite's display form, any other text as it stands. A text that is no date
// in either form is refused here, naming the option and the forms it takes;
// the field's own check then runs as in the window. Answers false when the
// text is refused (its message is written).
bool setDateField(const reports::Session &session, const QString &option, const QString &given,
                  const QString &label, QString &field)
{
    const DateDisplay dates = session.dates();
    QString text = given;
    if (const std::optional<QDate> iso = readDate(trimSpaces(given))) {
        text = DBDateDisp(*iso, dates);
    } else if (!given.trimmed().isEmpty() && DBDateSave(dateAddSep(given, dates), dates).isEmpty()) {
        const QDate example = batchToday();
        say(tr("--%1 \"%2\": %3 (YYYY-MM-DD as %4, or as the suite shows dates: %5)")
                .arg(option, given, LocalMsg(QStringLiteral("ErrorDate")),
                     example.toString(Qt::ISODate), DBDateDisp(example, dates)));
        return false;
    }
    if (!reports::ReportCriteria::checkDateField(session, text, label))
        return false;
    field = text;
    return true;
}

// The criteria as the user would leave them in the window: the start
// values, the criteria set --preset named, then each option's text through
// its field's check. Answers false when a check refused a text (its message
// is written).
bool fillCriteria(const reports::Session &session, const BatchOptions &options,
                  const std::optional<reports::CriteriaSet> &preset, const QDate &today,
                  reports::ReportCriteria &criteria)
{
    const DateDisplay dates = session.dates();
    criteria.InitForm(session, today);
    if (preset)
        preset->applyTo(criteria, dates);
    if (options.period) {
        const auto [first, last] = periodDays(*options.period, today);
        criteria.txtDateB = DBDateDisp(first, dates);
        criteria.txtDateE = DBDateDisp(last, dates);
        if (isYearPeriod(*options.period))
            criteria.txtYear = yearText(first.year(), dates);
    }
    if (options.from
        && !setDateField(session, QStringLiteral("from"), *options.from,
                         QStringLiteral("txtDateB_Validate"), criteria.txtDateB))
        return false;
    if (options.to
        && !setDateField(session, QStringLiteral("to"), *options.to,
                         QStringLiteral("txtDateE_Validate"), criteria.txtDateE))
        return false;
    if (options.year) {
        QString text = *options.year;
        if (text.trimmed().compare(QLatin1String("this"), Qt::CaseInsensitive) == 0)
            text = yearText(today.year(), dates);
        else if (text.trimmed().compare(QLatin1String("last"), Qt::CaseInsensitive) == 0)
            text = yearText(today.year() - 1, dates);
        if (!reports::ReportCriteria::checkYearField(session, text))
            return false;
        criteria.txtYear = text;
    }
    if (options.stores) {
        criteria.clearStores();
        if (options.stores->isEmpty())
            selectAllStores(session, criteria);
        for (const QString &code : *options.stores) {
            criteria.fgStore.appendRow(QString());
            criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, code);
        }
    }
    // A check box the preset ticked stays ticked.
    criteria.chkAddFree = criteria.chkAddFree || options.addFree;
    criteria.chkInvDetailWithRZT = criteria.chkInvDetailWithRZT || options.withHeadOffice;
    criteria.chkCharts = options.charts;
    return true;
}

// The codes of --stores that the head office's store table does not hold,
// compared exactly as the table holds them; a code that differs only in
// case names the table's spelling. Answers false when the table cannot be
// read (the failure is shown and logged).
bool findUnknownStores(const reports::Session &session, const QStringList &codes,
                       QStringList &unknown)
{
    QStringList known;
    if (!trap(QStringLiteral("rzt0301_Stores"), ShowErrMsg,
              [&] { known = storeIds(session.headOffice()); }))
        return false;
    for (const QString &code : codes) {
        if (known.contains(code))
            continue;
        const auto spelled = std::find_if(known.cbegin(), known.cend(), [&](const QString &id) {
            return id.compare(code, Qt::CaseInsensitive) == 0;
        });
        // A code is the user's text: a line break in it stays on its line.
        unknown << (spelled == known.cend() ? logLineText(code)
                                            : tr("%1 (the table has %2)")
                                                  .arg(logLineText(code), logLineText(*spelled)));
    }
    return true;
}

// Why the queue --print names cannot take the document, or "".
QString printQueueError(const QString &queue)
{
    if (qEnvironmentVariableIsSet("RZT_PRINT_TO_FILE"))
        return {};
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    const QString known = queues.isEmpty()
        ? tr("no printer queue is set up")
        : tr("queues: %1").arg(queues.join(QLatin1String(", ")));
    if (queue.isEmpty() && QPrinterInfo::defaultPrinter().isNull())
        return tr("--print: there is no default printer queue; name one (%1)")
            .arg(known);
    if (!queue.isEmpty() && QPrinterInfo::printerInfo(queue).isNull())
        return tr("--print: there is no printer queue \"%1\" (%2)").arg(queue, known);
    return {};
}

// Prints the document on the queue --print named, the report's title as
// the job's name. $RZT_PRINT_TO_FILE, when set, names a PDF file the job
// goes to instead (tests). Answers whether it was printed; a failure is
// logged and shown.
bool printDocument(const QString &queue, const output::ReportPreview &preview)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString toFile = qEnvironmentVariable("RZT_PRINT_TO_FILE");
    if (!toFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(toFile);
    } else {
        printer.setPrinterName(queue.isEmpty() ? QPrinterInfo::defaultPrinterName() : queue);
    }
    printer.setDocName(preview.fvHeader);
    if (!trap(QStringLiteral("rzt0301_Print"), ShowErrMsg,
              [&] { output::PageRenderer::printPages(preview.document(), printer); }))
        return false;
    tell(tr("printed \"%1\" on %2")
             .arg(preview.fvHeader, toFile.isEmpty() ? printer.printerName() : toFile));
    return true;
}

// Writes the asked files from the preview the report filled: all of them
// first, each to a temporary file beside its target, then all together in
// place of the previous ones, so that a failure leaves the previous set as
// it was. Answers whether they were written; failures are logged and shown.
bool writeOutputs(const BatchOptions &options, const output::ReportPreview &preview,
                  output::ExportWindow window)
{
    ReplacementSet outputs;
    if (!options.pdf.isEmpty() && !trap(QStringLiteral("rzt0301_SavePdf"), ShowErrMsg, [&] {
            preview.savePdf(options.pdf, &outputs);
        }))
        return false;
    if (!options.csv.isEmpty()
        && !output::saveCsvClicked(window, preview.ExportGrid(), options.csv, options.csvEncoding,
                                   &outputs))
        return false;
    if (!options.xlsx.isEmpty()
        && !output::saveXlsClicked(window, preview.ExportGrid(), options.xlsx, &outputs,
                                   preview.charts()))
        return false;
    if (!trap(QStringLiteral("rzt0301_SaveOutputs"), ShowErrMsg, [&] { outputs.commit(); }))
        return false;
    for (const QString &path : outputs.paths())
        tell(tr("wrote %1").arg(path));
    for (const QString &path : outputs.retired())
        tell(tr("removed %1, a part of the previous workbooks").arg(path));
    return true;
}

} // namespace

namespace {

QString batchSynopsis()
{
    return QStringLiteral(
        "usage: rzt0301 report ID [--from DATE] [--to DATE] [--period PERIOD] [--year YEAR]\n"
        "                         [--stores LIST|all] [--preset NAME] [--add-free] "
        "[--with-head-office]\n"
        "                         [--charts]\n"
        "                         [--pdf FILE] [--csv FILE] [--xlsx FILE] "
        "[--csv-encoding big5|utf-8]\n"
        "                         [--print [QUEUE]] [--quiet]");
}

// The outputs of a run as its activity line names them.
QString outputsText(const BatchOptions &options)
{
    QStringList outputs;
    for (const auto &[name, path] :
         {std::pair {"pdf", &options.pdf}, std::pair {"csv", &options.csv},
          std::pair {"xlsx", &options.xlsx}}) {
        if (!path->isEmpty())
            outputs << QStringLiteral("%1 %2").arg(QLatin1String(name), *path);
    }
    if (options.printQueue)
        outputs << QStringLiteral("print %1")
                       .arg(options.printQueue->isEmpty() ? QStringLiteral("(default queue)")
                                                          : *options.printQueue);
    return outputs.join(QLatin1String(", "));
}

QString outcomeText(int status)
{
    switch (status) {
    case Produced:
        return QStringLiteral("produced");
    case UsageError:
        return QStringLiteral("usage error");
    case StoppedAtCheck:
        return QStringLiteral("stopped at a check");
    case RunFailed:
        return QStringLiteral("failed");
    case StoresLeftOut:
        return QStringLiteral("written without some stores");
    default:
        return QStringLiteral("ended");
    }
}

// The activity log's line for one run: report, dates (the year for the
// annual reports), stores, outputs, seconds and how it ended.
QString activityLine(const BatchOptions &options, const reports::ReportCriteria &criteria,
                     int status, qint64 milliseconds)
{
    const bool annual
        = options.report == reports::ReportId::B || options.report == reports::ReportId::C;
    QStringList stores;
    for (int row = criteria.fgStore.fixedRowCount(); row < criteria.fgStore.rowCount(); ++row)
        stores << criteria.fgStore.text(row, 0);
    return QStringLiteral("batch report %1, %2, stores %3%4, %5, %6 s: %7 (exit %8)")
        .arg(reports::reportIdText(options.report)
                 + (options.preset ? QStringLiteral(" (preset %1)").arg(*options.preset)
                                   : QString()),
             annual ? QStringLiteral("year %1").arg(criteria.txtYear)
                    : QStringLiteral("%1~%2").arg(criteria.txtDateB, criteria.txtDateE),
             options.stores && options.stores->isEmpty() ? QStringLiteral("all: ") : QString(),
             stores.isEmpty() ? QStringLiteral("none") : stores.join(u','), outputsText(options),
             QString::number(double(milliseconds) / 1000.0, 'f', 1), outcomeText(status))
        .arg(status);
}

// The run after start-up: the criteria from the options, the report, its
// outputs. Answers the exit status.
int produceReport(reports::Session &session, const BatchOptions &options,
                  const std::optional<reports::CriteriaSet> &preset, const QDate &today,
                  output::BatchPreviewPresenter &previews, reports::ReportCriteria &criteria)
{
    const GlobalSettings &settings = session.settings();
    const QString id = reports::reportIdText(options.report);
    if (!fillCriteria(session, options, preset, today, criteria))
        return StoppedAtCheck;
    if (options.report == reports::ReportId::QCard && !criteria.showsQCardReport()) {
        say(tr("report QCARD is offered only where parameter CustApp is \"SP\""));
        return UsageError;
    }
    // A mistyped code would give a report of zeros for a store that is not
    // there; so would a store of a preset that was taken out since.
    const QStringList named
        = options.stores ? *options.stores : (preset ? preset->stores : QStringList());
    if (!named.isEmpty()) {
        QStringList unknown;
        if (!findUnknownStores(session, named, unknown))
            return RunFailed;
        if (!unknown.isEmpty()) {
            say(tr("%1: not in the head office's store table: %2; codes are compared exactly "
                   "as the table holds them")
                    .arg(options.stores ? QStringLiteral("--stores")
                                        : QStringLiteral("--preset %1").arg(*options.preset),
                         unknown.join(QLatin1String(", "))));
            return UsageError;
        }
    }

    RunJournal journal;
    const reports::RunOutcome outcome
        = reports::runReport(options.report, session, criteria, journal);
    // A report the run went on with after a failure may look whole and
    // not be: nothing is written.
    if (outcome != reports::RunOutcome::Failed && !journal.failures().isEmpty()) {
        for (const RunJournal::LoggedFailure &logged : journal.failures())
            say(tr("failure in %1: %2")
                    .arg(logged.label.section(u'\r', 0, 0), logged.failure.description()));
        say(tr("report %1 is incomplete and was not written; see %2")
                .arg(id, settings.gErrFile));
        return RunFailed;
    }
    switch (outcome) {
    case reports::RunOutcome::Stopped:
        return StoppedAtCheck;
    case reports::RunOutcome::Failed:
        say(tr("report %1 failed; see %2").arg(id, settings.gErrFile));
        return RunFailed;
    case reports::RunOutcome::Cancelled:
        // The console never stops a run; nothing is written all the same.
        say(QStringLiteral("report %1 was stopped").arg(id));
        return RunFailed;
    case reports::RunOutcome::Produced:
        break;
    }

    const bool blank = options.report == reports::ReportId::H;
    // Report H goes on without a store, after its message; the list is
    // written, but the run ends as one stopped at that check.
    const bool stoppedAtStoreCheck = blank && criteria.fgStore.rowCount() <= 1;
    if (blank && previews.blankPreviews().empty()) {
        say(tr("report %1 made no document").arg(id));
        return RunFailed;
    }
    const output::ReportPreview &preview
        = blank ? *previews.blankPreviews().back() : previews.reportPreview();
    if (!writeOutputs(options, preview,
                      blank ? output::ExportWindow::VSPBlank : output::ExportWindow::Print))
        return RunFailed;
    // Printed once the files are in place: a job cannot be taken back.
    if (options.printQueue && !printDocument(*options.printQueue, preview)) {
        say(tr("report %1 was not printed; see %2").arg(id, settings.gErrFile));
        return RunFailed;
    }
    if (stoppedAtStoreCheck)
        return StoppedAtCheck;
    if (!journal.storesLeftOut().isEmpty()) {
        for (const RunJournal::StoreLeftOut &store : journal.storesLeftOut())
            say(tr("store %1 left out: %2").arg(store.store, store.reason));
        say(tr("report %1 was written without %2 store(s) that could not be read")
                .arg(id)
                .arg(journal.storesLeftOut().size()));
        return StoresLeftOut;
    }
    return Produced;
}

} // namespace

int runBatch(const QStringList &arguments, const ProgramLocation &where)
{
    // The batch mode's own messages, and Qt's (the option parser's), in
    // the language of the user's locale.
    const BatchTranslation language;
    BatchOptions options;
    if (const QString error = parseBatchOptions(arguments, options); !error.isEmpty()) {
        say(error);
        std::fputs(qPrintable(batchSynopsis()
                              + QLatin1Char('\n') + tr("(rzt0301 report --help tells the options)")
                              + QLatin1Char('\n')),
                   stderr);
        return UsageError;
    }
    const QDate today = batchToday();
    if (!today.isValid()) {
        say(tr("RZT_TODAY \"%1\" is no date (YYYY-MM-DD)")
                .arg(qEnvironmentVariable("RZT_TODAY")));
        return UsageError;
    }
    if (options.printQueue) {
        if (const QString error = printQueueError(*options.printQueue); !error.isEmpty()) {
            say(error);
            return UsageError;
        }
    }
    const QString id = reports::reportIdText(options.report);
    quietSuccess = options.quiet;

    // The criteria set --preset names, from the user's settings store; the
    // batch mode reads nothing else the window kept.
    std::optional<reports::CriteriaSet> preset;
    if (options.preset) {
        QStringList saved;
        QString fault;
        try {
            const reports::CriteriaMemory memory;
            preset = memory.preset(*options.preset);
            saved = memory.presetNames();
        } catch (const Failure &failure) {
            fault = failure.description();
        }
        if (!fault.isEmpty()) {
            say(tr("--preset: the settings store cannot be read: %1").arg(fault));
            return StartupEnded;
        }
        if (!preset) {
            say(tr("--preset: no criteria set \"%1\" is saved; %2")
                    .arg(logLineText(*options.preset),
                         saved.isEmpty() ? tr("none is saved yet (the desktop program saves "
                                              "them with 儲存)")
                                         : tr("saved sets: %1")
                                               .arg(saved.join(QLatin1String(", ")))));
            return UsageError;
        }
    }

    // A signal that ends the run removes the files being written; the
    // previous outputs stay.
    installInterruptionHandlers();

    BatchUserInterface console;
    console.setReport(id);
    if (options.quiet)
        console.setQuiet();
    setUserInterface(&console);
    output::BatchPreviewPresenter previews;
    // Only the PDF and the printer show pages: a run that writes only CSV
    // and workbooks does not lay them out.
    previews.setLaysOutPages(options.needsPages());
    console.setCountsPages(options.needsPages());
    struct Uninstall
    {
        ~Uninstall() { setUserInterface(nullptr); }
    } uninstall;
    // What start-up fills and the report reads: the settings record, the
    // console and the previews that keep the documents.
    reports::Session session(globals(), console, previews);

    // Without a hand-over the start-up would try an empty menu connection
    // string; said at once instead.
    if (!ChkDevMode() && !handOverWaiting()) {
        say(missingHandOverText());
        return StartupEnded;
    }
    HiddenButtons hidden;
    try {
        startUp(where, hidden);
    } catch (const ProgramEnd &end) {
        console.releaseHeld(false);
        return end.exitStatus();
    }
    if (hidden.isHidden(reports::reportButtonName(options.report))) {
        console.releaseHeld(false);
        say(tr("group %1 may not run report %2").arg(session.settings().gGrpID, id));
        return StartupEnded;
    }

    QElapsedTimer clock;
    clock.start();
    reports::ReportCriteria criteria;
    const int status = produceReport(session, options, preset, today, previews, criteria);
    WriteLog(activityLine(options, criteria, status, clock.elapsed()));
    console.releaseHeld(status == Produced);
    return status;
}

} // namespace rzt::batch
