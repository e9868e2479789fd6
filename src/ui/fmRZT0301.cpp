#include "ui/fmRZT0301.h"

#include "ui/Twips.h"

#include "dates/DateForms.h"
#include "db/Connection.h"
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
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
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
        connect(button, &QPushButton::clicked, this, [this, id = place.id] { runReport(id); });
    }
    form.setTabOrder();
    connect(cmdSelectStore, &QPushButton::clicked, this, &fmRZT0301::cmdSelectStore_Click);
    connect(cmdExit, &QPushButton::clicked, this, &fmRZT0301::cmdExit_Click);
    connect(pnlRunProgress, &RunProgressPanel::cancelRequested, this, &fmRZT0301::cancelRun);

    // The criteria the controls show and edit, and the checks of the
    // fields that hold clicks and page turns back.
    bindCriteria(*this, m_session, m_criteria, this);
    connect(txtDateB, &CriteriaField::doubleClicked, this, &fmRZT0301::txtDateB_DblClick);
    connect(txtDateE, &CriteriaField::doubleClicked, this, &fmRZT0301::txtDateE_DblClick);
    new FieldCheckFilter(*this, *this);
    setFixedSize(pixels(WidthTwips), pixels(HeightTwips));

#if QT_CONFIG(sessionmanager)
    // The end of the session asks like the close box does.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (m_ending)
            return;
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
    if (m_loaded)
        return;
    m_loaded = true;
    trap(QStringLiteral("Form_Load"), ShowErrMsg, [&] {
        const GlobalSettings &g = m_session.settings();
        const QFileInfo executable(g.program.folder + QLatin1Char('/') + g.program.executableName);
        if (!g.program.executableName.isEmpty() && executable.exists()) {
            lblHead[0]->setToolTip(
                QStringLiteral("檔案日期:")
                + QLocale::system().toString(executable.lastModified(), QLocale::ShortFormat));
        }
        lblHead[1]->setToolTip(versionText());
        lblHead[2]->setText(DBDateDisp(today, m_session.dates()));
        lblStatus->setText(g.gUserID);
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
            if (!m_criteria.InitForm(m_session, today))
                return;
            // A button the rights check took away stays away.
            QPushButton *qcard = reportButton(reports::ReportId::QCard);
            qcard->setVisible(m_criteria.showsQCardReport()
                              && !m_hiddenByRights.contains(qcard->objectName()));
        },
        [&] { showCriteria(*this, m_criteria); }, [&] { tabPage->setCurrentIndex(0); });
}

bool fmRZT0301::hideButton(const QString &name)
{
    auto *button = findChild<QAbstractButton *>(name);
    if (!button)
        return false;
    button->hide();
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
}

void fmRZT0301::txtDateB_DblClick()
{
    skip([&] {
        frmFgDate &picker = calendar();
        if (!picker.PickDate())
            return;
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
    if (m_ending)
        return true;
    skip([&] { elaMsg->setCaption(QString()); });
    MessageAnswer answer = MessageAnswer::No;
    skip([&] {
        answer = m_session.ui().messageBox(QStringLiteral("確定要離開嗎?"), kProgramTitle,
                                           MessageIcon::Information, MessageButtons::YesNo);
    });
    if (answer != MessageAnswer::Yes)
        return false;
    // A report that runs meanwhile stops at its next store or day and
    // shows nothing; the program ends once it has.
    cancelRun();
    m_ending = true;
    Q_EMIT programEnd(0);
    return true;
}

void fmRZT0301::cmdExit_Click()
{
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

void fmRZT0301::runReport(reports::ReportId id)
{
    // A press that reached the window while a report runs (a slow click, or
    // one that waited in the queue) is refused, not run afterwards.
    if (m_running)
        return;
    setRunning(true);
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
    reports::runReport(id, m_session, m_criteria);
}

void fmRZT0301::setRunning(bool running)
{
    m_running = running;
    m_cancelled = false;
    for (QPushButton *button : reportButtons)
        button->setEnabled(!running);
    for (QWidget *control : std::initializer_list<QWidget *> {
             cmdSelectStore, txtDateB, txtDateE, txtYear, chkAddFree, chkInvDetailWithRZT, fgStore})
        control->setEnabled(!running);
    if (running) {
        pnlRunProgress->start();
        pnlRunProgress->show();
        m_sinceEvents.start();
    } else {
        pnlRunProgress->hide();
    }
}

bool fmRZT0301::showProgress(const RunProgress &progress)
{
    if (!m_running)
        return true;
    pnlRunProgress->tell(progress);
    // A new store and a wait are shown at once; days and rows every so often.
    const bool step
        = (!progress.store.isEmpty() && progress.day.isEmpty()) || progress.waited >= 0;
    if (step || m_sinceEvents.hasExpired(kEventInterval)) {
        pnlRunProgress->refresh();
        // Everything runs: painting, timers, tab clicks, other windows, and
        // 取消; the report buttons and the criteria are out of use.
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
    return !m_cancelled;
}

void fmRZT0301::cancelRun()
{
    if (m_running)
        m_cancelled = true;
}

void PlaceMainWindow(QWidget &window)
{
    skip([&] {
        const QScreen *screen
            = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        const QSize size = window.frameGeometry().size();
        window.move(area.left() + area.width() - size.width(),
                    area.top() + area.height() - size.height() - kTaskBarHeight);
    });
}

} // namespace rzt::ui
