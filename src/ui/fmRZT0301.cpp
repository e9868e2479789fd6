/*
 * Builds the program's main window and drives report runs from it. The constructor lays out the
 * form, wires one button per report entry to runReport, and binds the criteria controls to the
 * shared criteria object. runReport locks the buttons and criteria, shows the progress panel and
 * calls the report code, which reports back through showProgress. That call runs events so
 * painting and 取消 work, and its result tells the run whether to go on. Criteria are remembered
 * before each run and restored on the first show, only if a criteria memory was set before it.
 */
#include "ui/fmRZT0301.h"

#include "ui/Twips.h"

#include "dates/DateForms.h"
#include "db/Connection.h"
#include "db/Lookups.h"
#include "reports/CriteriaMemory.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "rzt/Version.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/UserInterface.h"
#include "ui/CriteriaBinding.h"
#include "ui/CriteriaField.h"
#include "ui/FieldCheckFilter.h"
#include "ui/GridTableModel.h"
#include "ui/RunProgressPanel.h"
#include "ui/StatusLine.h"
#include "ui/fmStoreDisp.h"
#include "ui/frmFgDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace rzt::ui {

namespace {

// "V" major "." minor "." revision.
QString versionText()
{
    // Prefixes the version text with a capital V.
    return QLatin1Char('V') + QLatin1String(version::text);
}

} // namespace

fmRZT0301::fmRZT0301(reports::Session &session, reports::ReportCriteria &criteria, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_session(session)
    , m_criteria(criteria)
{
    setObjectName(QStringLiteral("fmRZT0301"));
    setWindowTitle(QStringLiteral("fmRZT0301"));

    // The form, with a button for each report of the report table.
    m_storeModel = new GridTableModel(m_criteria.fgStore);
    MainForm form(*this, *this);
    form.build(m_storeModel);
    for (const reports::ReportButton &place : reports::reportButtons()) {
        QPushButton *button = form.addReportButton(place);
        // The id is captured by value, so each button runs its own report.
        connect(button, &QPushButton::clicked, this, [this, id = place.id] { runReport(id); });
    }
    form.setTabOrder();
    connect(cmdSelectStore, &QPushButton::clicked, this, &fmRZT0301::cmdSelectStore_Click);
    connect(cmdExit, &QPushButton::clicked, this, &fmRZT0301::cmdExit_Click);
    connect(cmdSavePreset, &QPushButton::clicked, this, &fmRZT0301::cmdSavePreset_Click);
    connect(cmdDeletePreset, &QPushButton::clicked, this, &fmRZT0301::cmdDeletePreset_Click);
    connect(cboPreset, &QComboBox::activated, this, &fmRZT0301::cboPreset_Activated);
    // Hides the preset label, list and buttons until a criteria memory is set.
    setCriteriaMemory(nullptr);
    connect(pnlRunProgress, &RunProgressPanel::cancelRequested, this, &fmRZT0301::cancelRun);

    // The criteria the controls show and edit, and the checks of the
    // fields that hold clicks and page turns back.
    bindCriteria(*this, m_session, m_criteria, this);
    connect(txtDateB, &CriteriaField::doubleClicked, this, &fmRZT0301::txtDateB_DblClick);
    connect(txtDateE, &CriteriaField::doubleClicked, this, &fmRZT0301::txtDateE_DblClick);
    // The special reports' page shows the dates its report reads from the
    // first page.
    connect(txtDateB, &QLineEdit::textChanged, this, &fmRZT0301::showSpecialDates);
    connect(txtDateE, &QLineEdit::textChanged, this, &fmRZT0301::showSpecialDates);
    showSpecialDates();
    new FieldCheckFilter(*this, *this);
    // The design size in twips is turned into pixels at 15 twips each, and the window cannot be
    // resized.
    setFixedSize(pixels(WidthTwips), pixels(HeightTwips));

#if QT_CONFIG(sessionmanager)
    // The end of the session asks like the close box does.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        // Once the program has confirmed its end, the session is not asked again.
        if (m_ending)
            return;
        // When the user cannot be asked, the shutdown is cancelled rather than the program ending
        // unasked.
        if (!manager.allowsInteraction() || !confirmExit())
            manager.cancel();
        else
            manager.release();
    });
#endif
}

fmRZT0301::~fmRZT0301()
{
    // The model lets go of the criteria's store list before it goes.
    delete m_storeModel;
}

void fmRZT0301::Form_Load(const QDate &today)
{
    // showEvent calls this on every show; the flag makes only the first one load.
    if (m_loaded)
        return;
    m_loaded = true;
    trap(QStringLiteral("Form_Load"), ShowErrMsg, [&] {
        const GlobalSettings &g = m_session.settings();
        const QFileInfo executable(g.program.folder + QLatin1Char('/') + g.program.executableName);
        // The file date tooltip is set only when the executable's name is known and the file
        // exists.
        if (!g.program.executableName.isEmpty() && executable.exists()) {
            lblHead[0]->setToolTip(
                QStringLiteral("檔案日期:")
                + QLocale::system().toString(executable.lastModified(), QLocale::ShortFormat));
        }
        lblHead[1]->setToolTip(versionText());
        lblHead[2]->setText(DBDateDisp(today, m_session.dates()));
        lblStatus->setText(g.gUserID);
        // Without a connection the tooltip is empty.
        lblStatus->setToolTip(g.gCnn ? g.gCnn->property(QStringLiteral("Data Source")) : QString());
        elaMsg->setCaption(QStringLiteral("V%1%2版").arg(version::major).arg(version::minor));
        InitForm(today);
    });
}

void fmRZT0301::InitForm(const QDate &today)
{
    trap(
        QStringLiteral("InitForm"), ShowErrMsg,
        [&] {
            // A failed criteria setup returns before the remembered criteria and the QCard button
            // are touched.
            if (!m_criteria.InitForm(m_session, today))
                return;
            restoreCriteria();
            // A button the rights check took away stays away.
            QPushButton *qcard = reportButton(reports::ReportId::QCard);
            qcard->setVisible(m_criteria.showsQCardReport()
                              && !m_hiddenByRights.contains(qcard->objectName()));
        },
        [&] { showCriteria(*this, m_criteria); }, [&] { tabPage->setCurrentIndex(0); });
}

bool fmRZT0301::hideButton(const QString &name)
{
    // Finds any descendant button by object name and returns false when there is none.
    auto *button = findChild<QAbstractButton *>(name);
    if (!button)
        return false;
    button->hide();
    // Recorded so that InitForm does not show the QCard button again.
    m_hiddenByRights.insert(name);
    return true;
}

fmStoreDisp &fmRZT0301::storeDialog()
{
    if (!m_storeDialog)
        m_storeDialog = new fmStoreDisp(m_session.settings(), this);
    return *m_storeDialog;
}

frmFgDate &fmRZT0301::calendar()
{
    if (!m_calendar)
        m_calendar = new frmFgDate(m_session.dates(), this);
    return *m_calendar;
}

void fmRZT0301::cmdSelectStore_Click()
{
    storeDialog().SelectStoreToGrid(m_criteria.fgStore);
    rememberCriteria();
}

void fmRZT0301::setCriteriaMemory(reports::CriteriaMemory *memory)
{
    m_memory = memory;
    const QList<QWidget *> controls {findChild<QLabel *>(QStringLiteral("lblPreset")), cboPreset,
                                     cmdSavePreset, cmdDeletePreset};
    for (QWidget *control : controls)
        control->setVisible(memory != nullptr);
    if (memory)
        showPresets();
}

// The last criteria, for the stores that the head office still lists: a
// store taken out since would give a report of zeros.
void fmRZT0301::restoreCriteria()
{
    if (!m_memory)
        return;
    trap(QStringLiteral("fmRZT0301_RestoreCriteria"), ShowErrMsg, [&] {
        std::optional<reports::CriteriaSet> last = m_memory->last();
        if (!last)
            return;
        if (!last->stores.isEmpty()) {
            const QStringList known = storeIds(m_session.headOffice());
            // Drops remembered store codes the head office no longer lists; an empty store list is
            // left as it is.
            last->stores.removeIf([&](const QString &code) { return !known.contains(code); });
        }
        last->applyTo(m_criteria, m_session.dates());
    });
}

// Kept as the window shows them; a store that cannot take them costs the
// user nothing but the memory, and is logged.
void fmRZT0301::rememberCriteria()
{
    if (!m_memory)
        return;
    trap(QStringLiteral("fmRZT0301_RememberCriteria"), LogErrMsg,
         [&] { m_memory->rememberLast(reports::CriteriaSet::of(m_criteria, m_session.dates())); });
}

void fmRZT0301::showPresets(const QString &onView)
{
    QStringList names;
    trap(QStringLiteral("fmRZT0301_ShowPresets"), ShowErrMsg,
         [&] { names = m_memory->presetNames(); });
    // No combo box signals fire while the list is cleared and refilled.
    const QSignalBlocker quiet(cboPreset);
    cboPreset->clear();
    // The empty first entry means no preset, so preset n sits at index n + 1.
    cboPreset->addItem(QString());
    cboPreset->addItems(names);
    // A name not found gives indexOf -1 and selects the empty entry. A name at position 2 selects
    // index 3.
    cboPreset->setCurrentIndex(std::max(0, int(names.indexOf(onView)) + 1));
    cmdDeletePreset->setEnabled(cboPreset->currentIndex() > 0);
}

void fmRZT0301::cmdSavePreset_Click()
{
    if (!m_memory)
        return;
    trap(QStringLiteral("fmRZT0301_cmdSavePreset_Click"), ShowErrMsg, [&] {
        bool given = false;
        const QString name = QInputDialog::getText(
                                 this, kProgramTitle, QStringLiteral("以此名稱儲存目前的條件組合:"),
                                 QLineEdit::Normal, cboPreset->currentText(), &given)
                                 .trimmed();
        // Cancelling the input dialog leaves everything unchanged.
        if (!given)
            return;
        if (const QString fault = reports::CriteriaMemory::presetNameFault(name);
            !fault.isEmpty()) {
            DispElaMsg(m_session.ui(), fault);
            return;
        }
        const QStringList saved = m_memory->presetNames();
        // Names are compared ignoring case, so saving "Abc" over "abc" asks before replacing.
        const bool exists = saved.contains(name, Qt::CaseInsensitive);
        if (exists
            && m_session.ui().messageBox(
                   QStringLiteral("已有條件組合「%1」, 要以目前的條件取代嗎?").arg(name),
                   kProgramTitle, MessageIcon::Question, MessageButtons::YesNo)
                != MessageAnswer::Yes)
            return;
        m_memory->savePreset(name, reports::CriteriaSet::of(m_criteria, m_session.dates()));
        showPresets(name);
        // Zero beeps: a success only shows the caption and the flash.
        DispElaMsg(m_session.ui(), QStringLiteral("已儲存條件組合「%1」").arg(name), 0);
    });
}

void fmRZT0301::cmdDeletePreset_Click()
{
    if (!m_memory || cboPreset->currentIndex() <= 0)
        return;
    // Read before the message box, so the name is the one the user saw selected.
    const QString name = cboPreset->currentText();
    trap(QStringLiteral("fmRZT0301_cmdDeletePreset_Click"), ShowErrMsg, [&] {
        if (m_session.ui().messageBox(QStringLiteral("確定要刪除條件組合「%1」嗎?").arg(name),
                                      kProgramTitle, MessageIcon::Question, MessageButtons::YesNo)
            != MessageAnswer::Yes)
            return;
        m_memory->removePreset(name);
        showPresets();
        DispElaMsg(m_session.ui(), QStringLiteral("已刪除條件組合「%1」").arg(name), 0);
    });
}

void fmRZT0301::cboPreset_Activated(int index)
{
    // The delete button follows the selection even when there is no memory.
    cmdDeletePreset->setEnabled(index > 0);
    if (!m_memory || index <= 0)
        return;
    const QString name = cboPreset->itemText(index);
    trap(QStringLiteral("fmRZT0301_cboPreset_Click"), ShowErrMsg, [&] {
        const std::optional<reports::CriteriaSet> set = m_memory->preset(name);
        // The preset may have been removed since the list was filled, so the list is refreshed.
        if (!set) {
            DispElaMsg(m_session.ui(), QStringLiteral("條件組合「%1」已不存在").arg(name));
            showPresets();
            return;
        }
        set->applyTo(m_criteria, m_session.dates());
        showCriteria(*this, m_criteria);
        rememberCriteria();
        DispElaMsg(m_session.ui(), QStringLiteral("已套用條件組合「%1」").arg(name), 0);
    });
}

void fmRZT0301::txtDateB_DblClick()
{
    skip([&] {
        frmFgDate &picker = calendar();
        if (!picker.PickDate())
            return;
        // Picking the start date sets both dates to that day; the end field's own double-click
        // changes only the end.
        txtDateB->setText(picker.DATEPICKED);
        txtDateE->setText(picker.DATEPICKED);
    });
}

void fmRZT0301::txtDateE_DblClick()
{
    skip([&] {
        frmFgDate &picker = calendar();
        if (picker.PickDate())
            txtDateE->setText(picker.DATEPICKED);
    });
}

bool fmRZT0301::confirmExit()
{
    // Already ending: no second question, so the session end and a later close go through.
    if (m_ending)
        return true;
    skip([&] { elaMsg->setCaption(QString()); });
    // Starts as No, so a failure while asking counts as staying.
    MessageAnswer answer = MessageAnswer::No;
    skip([&] {
        answer = m_session.ui().messageBox(QStringLiteral("確定要離開嗎?"), kProgramTitle,
                                           MessageIcon::Information, MessageButtons::YesNo);
    });
    if (answer != MessageAnswer::Yes)
        return false;
    rememberCriteria();
    // A report that runs meanwhile stops at its next store or day and
    // shows nothing; the program ends once it has.
    cancelRun();
    m_ending = true;
    Q_EMIT programEnd(0);
    return true;
}

void fmRZT0301::cmdExit_Click()
{
    // Only hides the window; the program's end is driven by the programEnd signal.
    if (confirmExit())
        hide();
}

void fmRZT0301::closeEvent(QCloseEvent *event)
{
    if (confirmExit())
        event->accept();
    else
        event->ignore();
}

void fmRZT0301::showEvent(QShowEvent *event)
{
    Form_Load();
    QWidget::showEvent(event);
}

namespace {

// Between rows and days the running report lets the window's events run
// at most this often; a new store and a wait do at once.
constexpr qint64 kEventInterval = 50; // milliseconds

} // namespace

reports::RunOutcome fmRZT0301::runReport(reports::ReportId id)
{
    // A press that reached the window while a report runs (a slow click, or
    // one that waited in the queue) is refused, not run afterwards.
    if (m_running)
        return reports::RunOutcome::Failed;
    rememberCriteria();
    // Emitted before the run begins, so the preview presenter has the new caption before any
    // window is shown.
    Q_EMIT reportStarting(reportCaption(id));
    setRunning(true);
    // Its destructor runs on every way out of runReport, including an exception from the report
    // code, so the buttons and criteria always come back.
    struct Finish
    {
        fmRZT0301 &window;
        ~Finish()
        {
            // The presses made while the report ran find their buttons out
            // of use: they are dropped here, before the buttons come back.
            skip([] { QCoreApplication::processEvents(); });
            window.setRunning(false);
        }
    } finish {*this};
    return reports::runReport(id, m_session, m_criteria);
}

void fmRZT0301::setRunning(bool running)
{
    m_running = running;
    // Cleared at both start and end, so a cancel from one run does not stop the next.
    m_cancelled = false;
    for (QPushButton *button : reportButtons)
        button->setEnabled(!running);
    for (QWidget *control : criteriaControls())
        control->setEnabled(!running);
    if (running) {
        pnlRunProgress->start();
        pnlRunProgress->show();
        // Starts the clock that spaces out event processing during the run.
        m_sinceEvents.start();
    } else {
        pnlRunProgress->hide();
    }
}

bool fmRZT0301::showProgress(const RunProgress &progress)
{
    // Outside a run, progress is ignored and the caller may go on.
    if (!m_running)
        return true;
    pnlRunProgress->tell(progress);
    // A new store and a wait are shown at once; days and rows every so often.
    const bool step = (!progress.store.isEmpty() && progress.day.isEmpty()) || progress.waited >= 0;
    if (step || m_sinceEvents.hasExpired(kEventInterval)) {
        pnlRunProgress->refresh();
        // Everything runs: painting, timers, tab clicks, other windows, and
        // 取消; the report buttons and the criteria are out of use.
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
    // False tells the run to stop at its next store or day.
    return !m_cancelled;
}

void fmRZT0301::cancelRun()
{
    // Only sets the flag; the run sees it on its next showProgress call.
    if (m_running)
        m_cancelled = true;
}

QString fmRZT0301::reportCaption(reports::ReportId id) const
{
    const QList<reports::ReportButton> buttons = reports::reportButtons();
    // The report id is used as the index into the report button list.
    const reports::ReportButton &button = buttons.at(static_cast<qsizetype>(id));
    const QString title = button.caption.trimmed();
    // The reports of the year page read the year, all others the dates.
    if (button.page == 1)
        return QStringLiteral("%1 %2年度").arg(title, m_criteria.txtYear.trimmed());
    return QStringLiteral("%1 %2 至 %3")
        .arg(title, m_criteria.txtDateB.trimmed(), m_criteria.txtDateE.trimmed());
}

void fmRZT0301::showSpecialDates()
{
    lblSpecialDates->setText(QStringLiteral("統計日期: %1 至 %2 (營收彙總頁的日期)")
                                 .arg(txtDateB->text().trimmed(), txtDateE->text().trimmed()));
}

void bringForward(QWidget *mainWindow)
{
    skip([&] {
        // An open modal dialog is raised in place of the main window so it is not left hidden
        // behind it.
        QWidget *front = QApplication::activeModalWidget();
        if (!front)
            front = mainWindow;
        if (!front || !front->isVisible())
            return;
        if (front->isMinimized())
            front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
        front->raise();
        front->activateWindow();
    });
}

void PlaceMainWindow(QWidget &window)
{
    skip([&] {
        const QScreen *screen
            = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        // Uses the whole screen area rather than the available area and subtracts kTaskBarHeight
        // (375 twips, 25 pixels), placing the window at the bottom right above the task bar.
        const QRect area = screen->geometry();
        const QSize size = window.frameGeometry().size();
        window.move(area.left() + area.width() - size.width(),
                    area.top() + area.height() - size.height() - kTaskBarHeight);
    });
}

} // namespace rzt::ui
