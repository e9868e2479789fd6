#include "ui/fmRZT0301.h"

#include "ui/Twips.h"

#include "dates/DateForms.h"
#include "db/Connection.h"
#include "output/FontFaces.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "rzt/Version.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/UserInterface.h"
#include "ui/CriteriaField.h"
#include "ui/GridTableModel.h"
#include "ui/StatusLine.h"
#include "ui/fmStoreDisp.h"
#include "ui/frmFgDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace rzt::ui {

namespace {

constexpr int kHeaderHeight = pixels(495);
constexpr int kTabWidth = pixels(6150);
constexpr int kRightPanelWidth = pixels(2625);
constexpr int kBottomBarHeight = pixels(555);

const QColor kWindowColour(255, 192, 255);
const QColor kFieldColour(128, 255, 255);
const QColor kButtonColour(192, 192, 192);

QFont face(const QString &name, qreal points, bool underline = false)
{
    QFont font(output::mapFontFace(name));
    font.setPointSizeF(points);
    font.setUnderline(underline);
    return font;
}

QFont mingFace(qreal points, bool underline = false)
{
    return face(QStringLiteral("細明體"), points, underline);
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Enter on the focused button presses it, as Space does.
void pressedByEnter(QPushButton *button)
{
    button->setAutoDefault(true);
}

// The keys of a tab control that turn its page: +1 the next page, -1 the
// previous one, 0 none.
int pageTurn(const QKeyEvent &key)
{
    if (!(key.modifiers() & Qt::ControlModifier) || (key.modifiers() & Qt::AltModifier))
        return 0;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
        return shift ? -1 : 1;
    case Qt::Key_Backtab:
        return -1;
    case Qt::Key_PageDown:
        return shift ? 0 : 1;
    case Qt::Key_PageUp:
        return shift ? 0 : -1;
    default:
        return 0;
    }
}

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
    setFont(face(QStringLiteral("新細明體"), 12));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kWindowColour);
    colours.setColor(QPalette::Base, kFieldColour);
    colours.setColor(QPalette::Button, kButtonColour);
    setPalette(colours);
    setAutoFillBackground(true);

    buildBands();
    bindCriteria();
    setTabOrders();
    watchClicks();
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

void fmRZT0301::buildBands()
{
    auto *bands = new QVBoxLayout(this);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);

    // Header: program code, title, today.
    auto *header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 0, 6, 0);
    for (int i = 0; i < 3; ++i) {
        lblHead[i] = caption(QString(), header);
        lblHead[i]->setObjectName(QStringLiteral("lblHead%1").arg(i));
    }
    lblHead[0]->setText(QStringLiteral("RZT0301"));
    lblHead[0]->setFont(face(QStringLiteral("Times New Roman"), 15.75));
    lblHead[1]->setText(QStringLiteral("營收彙總表"));
    lblHead[1]->setFont(mingFace(18));
    lblHead[1]->setAlignment(Qt::AlignCenter);
    lblHead[2]->setText(QStringLiteral("2000/00/00"));
    lblHead[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerLayout->addWidget(lblHead[0]);
    headerLayout->addWidget(lblHead[1], 1);
    headerLayout->addWidget(lblHead[2]);
    bands->addWidget(header);

    // Tabs and the selected stores.
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    tabPage = new QTabWidget(this);
    tabPage->setObjectName(QStringLiteral("tabPage"));
    tabPage->setFixedWidth(kTabWidth);
    tabPage->addTab(buildCriteriaTab(), QStringLiteral("營收彙總"));
    tabPage->addTab(buildYearTab(), QStringLiteral("年營收統計"));
    // The work tables the reports fill are never shown: the tab is empty.
    auto *dataTab = new QWidget(this);
    dataTab->setObjectName(QStringLiteral("tabDataView"));
    tabPage->addTab(dataTab, QStringLiteral("資料檢視"));
    tabPage->addTab(buildSpecialTab(), QStringLiteral("特別報表"));
    middle->addWidget(tabPage);

    auto *right = new QWidget(this);
    right->setFixedWidth(kRightPanelWidth);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    fgStore = new QTableView(right);
    fgStore->setObjectName(QStringLiteral("fgStore"));
    m_storeModel = new GridTableModel(m_criteria.fgStore);
    fgStore->setModel(m_storeModel);
    fgStore->horizontalHeader()->hide();
    fgStore->verticalHeader()->hide();
    fgStore->horizontalHeader()->setStretchLastSection(true);
    fgStore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgStore->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgStore->setSelectionMode(QAbstractItemView::SingleSelection);
    rightLayout->addWidget(fgStore, 1);
    cmdSelectStore = new QPushButton(QStringLiteral("選擇分店"), right);
    cmdSelectStore->setObjectName(QStringLiteral("cmdSelectStore"));
    cmdSelectStore->setFont(mingFace(12));
    CriteriaField::setSkipsFieldCheck(cmdSelectStore);
    pressedByEnter(cmdSelectStore);
    rightLayout->addWidget(cmdSelectStore);
    middle->addWidget(right);
    bands->addLayout(middle, 1);

    // Bottom bar: status line, connection, exit.
    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(kBottomBarHeight);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 2, 4, 2);
    elaMsg = new StatusLine(bottom);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    bottomLayout->addWidget(elaMsg, 1);
    lblStatus = caption(QStringLiteral("連線狀態"), bottom);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFont(mingFace(11.25, true));
    bottomLayout->addWidget(lblStatus);
    cmdExit = new QPushButton(QStringLiteral("&Z結束"), bottom);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setFont(mingFace(12));
    CriteriaField::setSkipsFieldCheck(cmdExit);
    pressedByEnter(cmdExit);
    bottomLayout->addWidget(cmdExit);
    bands->addWidget(bottom);

    connect(cmdSelectStore, &QPushButton::clicked, this, &fmRZT0301::cmdSelectStore_Click);
    connect(cmdExit, &QPushButton::clicked, this, &fmRZT0301::cmdExit_Click);
}

QPushButton *fmRZT0301::reportButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFont(mingFace(11.25));
    pressedByEnter(button);
    return button;
}

QWidget *fmRZT0301::buildCriteriaTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tabRevenue"));
    auto *layout = new QVBoxLayout(tab);

    auto *dates = new QHBoxLayout;
    txtDateB = new CriteriaField(tab);
    txtDateB->setObjectName(QStringLiteral("txtDateB"));
    txtDateE = new CriteriaField(tab);
    txtDateE->setObjectName(QStringLiteral("txtDateE"));
    for (CriteriaField *field : {txtDateB, txtDateE}) {
        field->setText(QStringLiteral("89/12/12"));
        field->setAlignment(Qt::AlignCenter);
    }
    dates->addWidget(caption(QStringLiteral("統計日期:"), tab));
    dates->addWidget(txtDateB, 1);
    dates->addWidget(caption(QStringLiteral("-至-"), tab));
    dates->addWidget(txtDateE, 1);
    layout->addLayout(dates);

    cmdPrintRptA = reportButton(QStringLiteral("cmdPrintRptA"), QStringLiteral("營收彙總表(A)"));
    cmdPrintRptD = reportButton(QStringLiteral("cmdPrintRptD"), QStringLiteral("部門彙總表(D)"));
    cmdPrintRptE
        = reportButton(QStringLiteral("cmdPrintRptE"), QStringLiteral("單店營業額統計表(E)"));
    cmdPrintRptF
        = reportButton(QStringLiteral("cmdPrintRptF"), QStringLiteral(" 區間營業額統計表(F)"));
    cmdPrintRptG = reportButton(QStringLiteral("cmdPrintRptG"), QStringLiteral("折扣統計表(G)"));
    cmdPrintRptH
        = reportButton(QStringLiteral("cmdPrintRptH"), QStringLiteral("收銀機發票明細表(H)"));
    cmdPrintRptQCard
        = reportButton(QStringLiteral("cmdPrintRptQCard"), QStringLiteral("Q卡未消費明細表"));
    auto *buttons = new QGridLayout;
    const std::array<QPushButton *, 7> reports {cmdPrintRptA,    cmdPrintRptD, cmdPrintRptE,
                                                cmdPrintRptF,    cmdPrintRptG, cmdPrintRptH,
                                                cmdPrintRptQCard};
    for (int i = 0; i < int(reports.size()); ++i) {
        reports[i]->setParent(tab);
        buttons->addWidget(reports[i], i / 2, i % 2);
    }
    layout->addLayout(buttons);

    auto *checks = new QHBoxLayout;
    chkAddFree = new QCheckBox(QStringLiteral("總額含招待"), tab);
    chkAddFree->setObjectName(QStringLiteral("chkAddFree"));
    chkInvDetailWithRZT = new QCheckBox(QStringLiteral("含總部"), tab);
    chkInvDetailWithRZT->setObjectName(QStringLiteral("chkInvDetailWithRZT"));
    checks->addWidget(chkAddFree);
    checks->addWidget(chkInvDetailWithRZT);
    checks->addStretch(1);
    layout->addLayout(checks);
    layout->addStretch(1);

    connect(cmdPrintRptA, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptA_Click);
    connect(cmdPrintRptD, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptD_Click);
    connect(cmdPrintRptE, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptE_Click);
    connect(cmdPrintRptF, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptF_Click);
    connect(cmdPrintRptG, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptG_Click);
    connect(cmdPrintRptH, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptH_Click);
    connect(cmdPrintRptQCard, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptQCard_Click);
    return tab;
}

QWidget *fmRZT0301::buildYearTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tabYear"));
    auto *layout = new QVBoxLayout(tab);
    auto *year = new QHBoxLayout;
    txtYear = new CriteriaField(tab);
    txtYear->setObjectName(QStringLiteral("txtYear"));
    txtYear->setText(QStringLiteral("2006"));
    txtYear->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    year->addWidget(caption(QStringLiteral("統計年度:"), tab));
    year->addWidget(txtYear);
    year->addStretch(1);
    layout->addLayout(year);
    cmdPrintRptB = reportButton(QStringLiteral("cmdPrintRptB"), QStringLiteral("年營收統計表(B)"));
    cmdPrintRptC
        = reportButton(QStringLiteral("cmdPrintRptC"), QStringLiteral("年營收總額統計表(C)"));
    for (QPushButton *button : {cmdPrintRptB, cmdPrintRptC}) {
        button->setParent(tab);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    connect(cmdPrintRptB, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptB_Click);
    connect(cmdPrintRptC, &QPushButton::clicked, this, &fmRZT0301::cmdPrintRptC_Click);
    return tab;
}

QWidget *fmRZT0301::buildSpecialTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tabSpecial"));
    auto *layout = new QVBoxLayout(tab);
    cmdMVP_DOTKList
        = reportButton(QStringLiteral("cmdMVP_DOTKList"), QStringLiteral("MVP未核銷票券報表"));
    cmdMVP_DOTKList->setParent(tab);
    layout->addWidget(cmdMVP_DOTKList);
    layout->addStretch(1);
    connect(cmdMVP_DOTKList, &QPushButton::clicked, this, &fmRZT0301::cmdMVP_DOTKList_Click);
    return tab;
}

void fmRZT0301::bindCriteria()
{
    connect(txtDateB, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_criteria.txtDateB = text; });
    connect(txtDateE, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_criteria.txtDateE = text; });
    connect(txtYear, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_criteria.txtYear = text; });
    connect(chkAddFree, &QCheckBox::toggled, this, [this](bool on) { m_criteria.chkAddFree = on; });
    connect(chkInvDetailWithRZT, &QCheckBox::toggled, this,
            [this](bool on) { m_criteria.chkInvDetailWithRZT = on; });
    showCriteria();

    const auto checkDate = [this](const QString &label) {
        return [this, label](CriteriaField &field) {
            QString text = field.text();
            const bool accepted = reports::ReportCriteria::checkDateField(m_session, text, label);
            if (text != field.text())
                field.setText(text);
            if (!accepted)
                field.deselect();
            return accepted;
        };
    };
    txtDateB->setCheck(checkDate(QStringLiteral("txtDateB_Validate")));
    txtDateE->setCheck(checkDate(QStringLiteral("txtDateE_Validate")));
    txtYear->setCheck([this](CriteriaField &field) {
        const bool accepted = reports::ReportCriteria::checkYearField(m_session, field.text());
        if (!accepted)
            field.selectAll();
        return accepted;
    });
    connect(txtDateB, &CriteriaField::doubleClicked, this, &fmRZT0301::txtDateB_DblClick);
    connect(txtDateE, &CriteriaField::doubleClicked, this, &fmRZT0301::txtDateE_DblClick);
}

void fmRZT0301::showCriteria()
{
    txtDateB->setText(m_criteria.txtDateB);
    txtDateE->setText(m_criteria.txtDateE);
    txtYear->setText(m_criteria.txtYear);
    chkAddFree->setChecked(m_criteria.chkAddFree);
    chkInvDetailWithRZT->setChecked(m_criteria.chkInvDetailWithRZT);
}

void fmRZT0301::setTabOrders()
{
    const QList<QWidget *> chain {txtDateB,         txtDateE,     cmdPrintRptA,        cmdPrintRptD,
                                  cmdPrintRptE,     cmdPrintRptF, cmdPrintRptG,        cmdPrintRptH,
                                  cmdPrintRptQCard, chkAddFree,   chkInvDetailWithRZT, txtYear,
                                  cmdPrintRptB,     cmdPrintRptC, cmdMVP_DOTKList,     fgStore,
                                  cmdSelectStore,   cmdExit};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void fmRZT0301::watchClicks()
{
    for (QWidget *control : findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QTabBar *>(control)
            || qobject_cast<CriteriaField *>(control))
            control->installEventFilter(this);
    }
    fgStore->viewport()->installEventFilter(this);
    // The keys that turn the page reach the tab control from the focused
    // control inside it.
    tabPage->installEventFilter(this);
}

void fmRZT0301::turnPage(int step)
{
    const int count = tabPage->count();
    for (int i = 1; i < count; ++i) {
        const int index = ((tabPage->currentIndex() + step * i) % count + count) % count;
        if (tabPage->isTabEnabled(index) && tabPage->isTabVisible(index)) {
            tabPage->setCurrentIndex(index);
            break;
        }
    }
    if (!QApplication::focusWidget())
        tabPage->tabBar()->setFocus(Qt::TabFocusReason);
}

CriteriaField *fmRZT0301::focusedField() const
{
    for (CriteriaField *field : {txtDateB, txtDateE, txtYear}) {
        if (field->hasFocus())
            return field;
    }
    return nullptr;
}

bool fmRZT0301::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabPage && event->type() == QEvent::KeyPress) {
        const int step = pageTurn(*static_cast<QKeyEvent *>(event));
        if (!step)
            return QWidget::eventFilter(watched, event);
        // The page turns only once the focused field accepts its text.
        CriteriaField *field = focusedField();
        if (!field || field->runCheck())
            turnPage(step);
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    auto *control = qobject_cast<QWidget *>(watched);
    CriteriaField *field = focusedField();
    if (!control || !field)
        return QWidget::eventFilter(watched, event);
    QWidget *target = control == fgStore->viewport() ? fgStore : control;
    // The field refused to let the focus go to this control: the click
    // does not reach it.
    if (field->refusedTarget() == target)
        return true;
    // A control that takes no focus on a click (the tabs) still waits for
    // the field's check.
    if (!(target->focusPolicy() & Qt::ClickFocus) && !CriteriaField::skipsFieldCheck(target)
        && !field->runCheck())
        return true;
    return QWidget::eventFilter(watched, event);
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
            cmdPrintRptQCard->setVisible(
                m_criteria.showsQCardReport()
                && !m_hiddenByRights.contains(cmdPrintRptQCard->objectName()));
        },
        [&] { showCriteria(); }, [&] { tabPage->setCurrentIndex(0); });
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
        m_storeDialog = new fmStoreDisp(this);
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

// Each button runs its report on the window's criteria; the report disables
// the window while it runs and shows its preview through the presenter.
void fmRZT0301::runReport(reports::ReportId id)
{
    reports::runReport(id, m_session, m_criteria);
}

void fmRZT0301::cmdPrintRptA_Click()
{
    runReport(reports::ReportId::A);
}
void fmRZT0301::cmdPrintRptB_Click()
{
    runReport(reports::ReportId::B);
}
void fmRZT0301::cmdPrintRptC_Click()
{
    runReport(reports::ReportId::C);
}
void fmRZT0301::cmdPrintRptD_Click()
{
    runReport(reports::ReportId::D);
}
void fmRZT0301::cmdPrintRptE_Click()
{
    runReport(reports::ReportId::E);
}
void fmRZT0301::cmdPrintRptF_Click()
{
    runReport(reports::ReportId::F);
}
void fmRZT0301::cmdPrintRptG_Click()
{
    runReport(reports::ReportId::G);
}
void fmRZT0301::cmdPrintRptH_Click()
{
    runReport(reports::ReportId::H);
}
void fmRZT0301::cmdPrintRptQCard_Click()
{
    runReport(reports::ReportId::QCard);
}
void fmRZT0301::cmdMVP_DOTKList_Click()
{
    runReport(reports::ReportId::MVP);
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
