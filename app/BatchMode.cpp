#include "BatchMode.h"
#include "BatchOptions.h"

#include "dialogs/StoreSelection.h"
#include "output/ExportFiles.h"
#include "output/PreviewPresenter.h"
#include "output/ReportPreview.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "shell/Codepage.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Interruption.h"
#include "shell/ProgramLocation.h"
#include "shell/RunJournal.h"
#include "shell/SafeFile.h"
#include "shell/UserInterface.h"
#include "startup/ButtonHost.h"
#include "startup/ProgramParameters.h"
#include "startup/RightsCheck.h"

#include <QCommandLineParser>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace rzt::batch {

namespace {

void say(const QString &text)
{
    const QByteArray bytes = QStringLiteral("rzt0301: %1\n").arg(text).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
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

    MessageAnswer messageBox(const QString &text, const QString &title, MessageIcon icon,
                             MessageButtons buttons) override
    {
        clearProgress();
        return ConsoleUserInterface::messageBox(text, title, icon, buttons);
    }
    void statusMessage(const QString &text, int beeps) override
    {
        clearProgress();
        // Emptying the status line says nothing on the console.
        if (!text.isEmpty())
            ConsoleUserInterface::statusMessage(text, beeps);
    }
    bool messageDialog(const QString &text, const QString &title, bool onlyOk,
                       const QString &okCaption, const QString &cancelCaption) override
    {
        clearProgress();
        return ConsoleUserInterface::messageDialog(text, title, onlyOk, okCaption, cancelCaption);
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
        if (!where.isEmpty())
            where += QStringLiteral(", ");
        const QByteArray line = QStringLiteral("\rrzt0301: report %1: %2%3 rows, %4 pages \033[K")
                                    .arg(m_report, where)
                                    .arg(rows)
                                    .arg(pages)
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
    void clearProgress()
    {
        if (!m_shown)
            return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_shown = false;
    }

private:
    bool m_terminal;
    bool m_shown = false;
    QString m_report;
    QString m_step; // the store (and day) a report is at
    int m_waited = 0; // seconds its connection has not answered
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
bool selectAllStores(reports::ReportCriteria &criteria)
{
    dialogs::StoreSelection selection;
    selection.load();
    return selection.selectStoreToGrid(criteria.fgStore, [&] {
        return selection.selectStore([&] {
            selection.selectAllClicked(true);
            selection.okClicked();
        });
    });
}

// The criteria as the user would leave them in the window: the start
// values, then each option's text through its field's check. Answers false
// when a check refused a text (its message is written).
bool fillCriteria(const reports::Session &session, const BatchOptions &options,
                  reports::ReportCriteria &criteria)
{
    criteria.InitForm(session, QDate::currentDate());
    if (options.from) {
        QString text = *options.from;
        if (!reports::ReportCriteria::checkDateField(session, text,
                                                     QStringLiteral("txtDateB_Validate")))
            return false;
        criteria.txtDateB = text;
    }
    if (options.to) {
        QString text = *options.to;
        if (!reports::ReportCriteria::checkDateField(session, text,
                                                     QStringLiteral("txtDateE_Validate")))
            return false;
        criteria.txtDateE = text;
    }
    if (options.year) {
        if (!reports::ReportCriteria::checkYearField(session, *options.year))
            return false;
        criteria.txtYear = *options.year;
    }
    criteria.clearStores();
    if (options.stores && options.stores->isEmpty()) {
        selectAllStores(criteria);
    } else if (options.stores) {
        for (const QString &code : *options.stores) {
            criteria.fgStore.appendRow(QString());
            criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, code);
        }
    }
    criteria.chkAddFree = options.addFree;
    criteria.chkInvDetailWithRZT = options.withHeadOffice;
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
        && !output::saveXlsClicked(window, preview.ExportGrid(), options.xlsx, &outputs))
        return false;
    if (!trap(QStringLiteral("rzt0301_SaveOutputs"), ShowErrMsg, [&] { outputs.commit(); }))
        return false;
    for (const QString &path : outputs.paths())
        say(QStringLiteral("wrote %1").arg(path));
    for (const QString &path : outputs.retired())
        say(QStringLiteral("removed %1, a part of the previous workbooks").arg(path));
    return true;
}

} // namespace

QString batchUsage()
{
    return QStringLiteral(
        "usage: rzt0301 report ID [--from TEXT] [--to TEXT] [--year TEXT] [--stores LIST|all]\n"
        "                         [--add-free] [--with-head-office]\n"
        "                         [--pdf FILE] [--csv FILE] [--xlsx FILE] "
        "[--csv-encoding big5|utf-8]\n"
        "  ID: A B C D E F G H QCARD MVP (any case)\n"
        "  exit status: 0 produced, 2 usage error, 3 stopped at a\n"
        "  check of the criteria, 4 the run failed (see the error log), 5 start-up ended,\n"
        "  6 written but some stores could not be read");
}

int runBatch(const QStringList &arguments, const ProgramLocation &where)
{
    BatchOptions options;
    if (const QString error = parseBatchOptions(arguments, options); !error.isEmpty()) {
        say(error);
        std::fputs(qPrintable(batchUsage() + QLatin1Char('\n')), stderr);
        return UsageError;
    }
    const QString id = reports::reportIdText(options.report);

    // A signal that ends the run removes the files being written; the
    // previous outputs stay.
    installInterruptionHandlers();

    BatchUserInterface console;
    console.setReport(id);
    setUserInterface(&console);
    output::BatchPreviewPresenter previews;
    struct Uninstall
    {
        ~Uninstall() { setUserInterface(nullptr); }
    } uninstall;
    // What start-up fills and the report reads: the settings record, the
    // console and the previews that keep the documents.
    reports::Session session(globals(), console, previews);
    const GlobalSettings &settings = session.settings();

    HiddenButtons hidden;
    try {
        startUp(where, hidden);
    } catch (const ProgramEnd &end) {
        return end.exitStatus();
    }
    if (hidden.isHidden(reports::reportButtonName(options.report))) {
        say(QStringLiteral("group %1 may not run report %2").arg(settings.gGrpID, id));
        return StartupEnded;
    }

    reports::ReportCriteria criteria;
    if (!fillCriteria(session, options, criteria))
        return StoppedAtCheck;
    if (options.report == reports::ReportId::QCard && !criteria.showsQCardReport()) {
        say(QStringLiteral("report QCARD is offered only where parameter CustApp is \"SP\""));
        return UsageError;
    }

    RunJournal journal;
    const reports::RunOutcome outcome
        = reports::runReport(options.report, session, criteria, journal);
    // A report the run went on with after a failure may look whole and
    // not be: nothing is written.
    if (outcome != reports::RunOutcome::Failed && !journal.failures().isEmpty()) {
        for (const RunJournal::LoggedFailure &logged : journal.failures())
            say(QStringLiteral("failure in %1: %2")
                    .arg(logged.label.section(u'\r', 0, 0), logged.failure.description()));
        say(QStringLiteral("report %1 is incomplete and was not written; see %2")
                .arg(id, settings.gErrFile));
        return RunFailed;
    }
    switch (outcome) {
    case reports::RunOutcome::Stopped:
        return StoppedAtCheck;
    case reports::RunOutcome::Failed:
        say(QStringLiteral("report %1 failed; see %2").arg(id, settings.gErrFile));
        return RunFailed;
    case reports::RunOutcome::Produced:
        break;
    }

    const bool blank = options.report == reports::ReportId::H;
    // Report H goes on without a store, after its message; the list is
    // written, but the run ends as one stopped at that check.
    const bool stoppedAtStoreCheck = blank && criteria.fgStore.rowCount() <= 1;
    if (blank && previews.blankPreviews().empty()) {
        say(QStringLiteral("report %1 made no document").arg(id));
        return RunFailed;
    }
    const output::ReportPreview &preview
        = blank ? *previews.blankPreviews().back() : previews.reportPreview();
    if (!writeOutputs(options, preview,
                      blank ? output::ExportWindow::VSPBlank : output::ExportWindow::Print))
        return RunFailed;
    if (stoppedAtStoreCheck)
        return StoppedAtCheck;
    if (!journal.storesLeftOut().isEmpty()) {
        for (const RunJournal::StoreLeftOut &store : journal.storesLeftOut())
            say(QStringLiteral("store %1 left out: %2").arg(store.store, store.reason));
        say(QStringLiteral("report %1 was written without %2 store(s) that could not be read")
                .arg(id)
                .arg(journal.storesLeftOut().size()));
        return StoresLeftOut;
    }
    return Produced;
}

} // namespace rzt::batch
