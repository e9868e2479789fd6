/*
 * Builds the main window's widgets in code and hands them out through MainFormControls. build()
 * sets the window's palette and font, then lays out four bands from top to bottom: the header, the
 * tab control beside the store panel, the hidden run progress panel and the bottom bar. Each tab
 * builder also creates that page's grid for report buttons. addReportButton then fills those grids
 * from the report table, and setTabOrder links every control by its TabPlace or its report's tab
 * place; both need build() to have run first.
 */
#include "ui/MainForm.h"

#include "output/FontFaces.h"
#include "reports/Reports.h"
#include "ui/CriteriaField.h"
#include "ui/RunProgressPanel.h"
#include "ui/StatusLine.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace rzt::ui {

namespace {

// Fixed sizes of the bands and panels, each passed through pixels() at compile time.
constexpr int kHeaderHeight = pixels(495);
constexpr int kTabWidth = pixels(6150);
constexpr int kRightPanelWidth = pixels(2625);
constexpr int kBottomBarHeight = pixels(555);

// Set in build() as the palette's Window, Base and Button colours, so the window background, the
// text fields and the buttons take them.
const QColor kWindowColour(255, 192, 255);
const QColor kFieldColour(128, 255, 255);
const QColor kButtonColour(192, 192, 192);

// The pages of tabPage, from 0.
enum Page { CriteriaPage, YearPage, DataPage, SpecialPage };

// The places in the tab order of the controls that are not report buttons;
// the report table gives the buttons theirs, in the gaps.
enum TabPlace {
    // These leave places 3 to 9 and 13 to 15 free between the fixed controls.
    DateBPlace = 1,
    DateEPlace = 2,
    AddFreePlace = 10,
    InvDetailWithRZTPlace = 11,
    YearPlace = 12,
    StorePlace = 16,
    SelectStorePlace = 17,
    PresetPlace = 18,
    SavePresetPlace = 19,
    DeletePresetPlace = 20,
    ExitPlace = 21,
};

QFont mingFace(qreal points, bool underline = false)
{
    // Goes through formFont, so this face is mapped like every other form font.
    return formFont(QStringLiteral("細明體"), points, underline);
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps a caption from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Enter on the focused button presses it, as Space does.
void pressedByEnter(QPushButton *button)
{
    button->setAutoDefault(true);
}

} // namespace

QPushButton *MainFormControls::reportButton(reports::ReportId id) const
{
    // at() throws std::out_of_range for an id past the ten slots rather than reading beyond the
    // array.
    return reportButtons.at(static_cast<size_t>(id));
}

std::array<QWidget *, 11> MainFormControls::criteriaControls() const
{
    // The order here is the order of the array; its size must follow the count of controls listed.
    return {txtDateB, txtDateE,       txtYear,   chkAddFree,    chkInvDetailWithRZT, chkCharts,
            fgStore,  cmdSelectStore, cboPreset, cmdSavePreset, cmdDeletePreset};
}

QFont formFont(const QString &face, qreal points, bool underline)
{
    // The face is mapped first; the size and underline are then set on the resulting font.
    QFont font(output::mapFontFace(face));
    font.setPointSizeF(points);
    font.setUnderline(underline);
    return font;
}

MainForm::MainForm(QWidget &window, MainFormControls &controls)
    : m_window(window)
    , m_controls(controls)
{ }

// Must run before addReportButton and setTabOrder: it creates tabPage and, through the tab
// builders, the per-page button grids they use.
void MainForm::build(QAbstractItemModel *storeModel)
{
    m_window.setFont(formFont(QStringLiteral("新細明體"), 12));
    QPalette colours = m_window.palette();
    colours.setColor(QPalette::Window, kWindowColour);
    colours.setColor(QPalette::Base, kFieldColour);
    colours.setColor(QPalette::Button, kButtonColour);
    m_window.setPalette(colours);
    // Without auto fill, the window would not paint its Window colour behind the children.
    m_window.setAutoFillBackground(true);

    auto *bands = new QVBoxLayout(&m_window);
    // No margins and no spacing, so the bands meet edge to edge and the fixed heights add up
    // exactly.
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);

    // Header: program code, title, today.
    auto *header = new QWidget(&m_window);
    header->setFixedHeight(kHeaderHeight);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 0, 6, 0);
    auto &lblHead = m_controls.lblHead;
    // Each label gets an indexed object name, lblHead0 to lblHead2.
    for (int i = 0; i < 3; ++i) {
        lblHead[i] = caption(QString(), header);
        lblHead[i]->setObjectName(QStringLiteral("lblHead%1").arg(i));
    }
    lblHead[0]->setText(QStringLiteral("RZT0301"));
    lblHead[0]->setFont(formFont(QStringLiteral("Times New Roman"), 15.75));
    lblHead[1]->setText(QStringLiteral("營收彙總表"));
    lblHead[1]->setFont(mingFace(18));
    lblHead[1]->setAlignment(Qt::AlignCenter);
    lblHead[2]->setText(QStringLiteral("2000/00/00"));
    lblHead[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerLayout->addWidget(lblHead[0]);
    // Stretch 1 gives the title all the spare width, so it stays centred between the code and the
    // date.
    headerLayout->addWidget(lblHead[1], 1);
    headerLayout->addWidget(lblHead[2]);
    bands->addWidget(header);

    // Tabs and the selected stores.
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    QTabWidget *tabPage = m_controls.tabPage = new QTabWidget(&m_window);
    tabPage->setObjectName(QStringLiteral("tabPage"));
    tabPage->setFixedWidth(kTabWidth);
    // Pages are added in Page order, so their indexes match the enum.
    tabPage->addTab(buildCriteriaTab(), QStringLiteral("營收彙總"));
    tabPage->addTab(buildYearTab(), QStringLiteral("年營收統計"));
    // The work tables the reports fill are never shown: the tab is empty,
    // and hidden. It keeps its place, so the pages keep their numbers.
    auto *dataTab = new QWidget(&m_window);
    dataTab->setObjectName(QStringLiteral("tabDataView"));
    tabPage->addTab(dataTab, QStringLiteral("資料檢視"));
    // Hidden rather than removed; FieldCheckFilter's page turns pass over it because it is not
    // visible.
    tabPage->setTabVisible(DataPage, false);
    tabPage->addTab(buildSpecialTab(), QStringLiteral("特別報表"));
    middle->addWidget(tabPage);

    auto *right = new QWidget(&m_window);
    right->setFixedWidth(kRightPanelWidth);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    QTableView *fgStore = m_controls.fgStore = new QTableView(right);
    fgStore->setObjectName(QStringLiteral("fgStore"));
    // The view does not take ownership of storeModel; the caller must keep it alive.
    fgStore->setModel(storeModel);
    fgStore->horizontalHeader()->hide();
    fgStore->verticalHeader()->hide();
    fgStore->horizontalHeader()->setStretchLastSection(true);
    fgStore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click selects one whole row.
    fgStore->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgStore->setSelectionMode(QAbstractItemView::SingleSelection);
    rightLayout->addWidget(fgStore, 1);
    // A report option of every tab: the charts' pages after the table.
    m_controls.chkCharts = new QCheckBox(QStringLiteral("附圖表"), right);
    m_controls.chkCharts->setObjectName(QStringLiteral("chkCharts"));
    rightLayout->addWidget(m_controls.chkCharts);
    QPushButton *select = m_controls.cmdSelectStore
        = new QPushButton(QStringLiteral("選擇分店"), right);
    select->setObjectName(QStringLiteral("cmdSelectStore"));
    select->setFont(mingFace(12));
    // A click here leaves a criteria field without its check, and FieldCheckFilter does not hold
    // the click.
    CriteriaField::setSkipsFieldCheck(select);
    pressedByEnter(select);
    rightLayout->addWidget(select);
    // The named criteria sets, below the stores that make most of a set and
    // beside every tab: the dates, the year and the check boxes go in too.
    QLabel *presetCaption = caption(QStringLiteral("條件組合:"), right);
    presetCaption->setObjectName(QStringLiteral("lblPreset"));
    presetCaption->setFont(mingFace(11.25));
    rightLayout->addWidget(presetCaption);
    QComboBox *preset = m_controls.cboPreset = new QComboBox(right);
    preset->setObjectName(QStringLiteral("cboPreset"));
    preset->setFont(mingFace(11.25));
    presetCaption->setBuddy(preset);
    rightLayout->addWidget(preset);
    auto *presetButtons = new QHBoxLayout;
    // button points at the member in m_controls, so assigning through it fills the form's fields;
    // the names are plain ASCII and the captions are UTF-8.
    for (auto [button, name, text] :
         {std::tuple {&m_controls.cmdSavePreset, "cmdSavePreset", "儲存"},
          std::tuple {&m_controls.cmdDeletePreset, "cmdDeletePreset", "刪除"}}) {
        *button = new QPushButton(QString::fromUtf8(text), right);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setFont(mingFace(11.25));
        // Save and Delete are not marked to skip, so a criteria field checks its text before they
        // act.
        pressedByEnter(*button);
        presetButtons->addWidget(*button);
    }
    rightLayout->addLayout(presetButtons);
    middle->addWidget(right);
    bands->addLayout(middle, 1);

    // The progress of a running report, above the bottom bar; the tabs
    // give it room while it shows.
    m_controls.pnlRunProgress = new RunProgressPanel(&m_window);
    // Hidden at start; the middle band has stretch 1 and so yields the height the panel takes when
    // it is shown.
    m_controls.pnlRunProgress->hide();
    bands->addWidget(m_controls.pnlRunProgress);

    // Bottom bar: status line, connection, exit.
    auto *bottom = new QWidget(&m_window);
    bottom->setFixedHeight(kBottomBarHeight);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 2, 4, 2);
    m_controls.elaMsg = new StatusLine(bottom);
    m_controls.elaMsg->setObjectName(QStringLiteral("elaMsg"));
    bottomLayout->addWidget(m_controls.elaMsg, 1);
    QLabel *status = m_controls.lblStatus = caption(QStringLiteral("連線狀態"), bottom);
    status->setObjectName(QStringLiteral("lblStatus"));
    status->setFont(mingFace(11.25, true));
    bottomLayout->addWidget(status);
    // The ampersand makes Alt+Z press this button.
    QPushButton *exit = m_controls.cmdExit = new QPushButton(QStringLiteral("&Z結束"), bottom);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setFont(mingFace(12));
    // Exit, like the store button, is let through without any field check.
    CriteriaField::setSkipsFieldCheck(exit);
    pressedByEnter(exit);
    bottomLayout->addWidget(exit);
    bands->addWidget(bottom);
}

QWidget *MainForm::buildCriteriaTab()
{
    auto *tab = new QWidget(&m_window);
    tab->setObjectName(QStringLiteral("tabRevenue"));
    auto *layout = new QVBoxLayout(tab);

    auto *dates = new QHBoxLayout;
    CriteriaField *dateB = m_controls.txtDateB = new CriteriaField(tab);
    dateB->setObjectName(QStringLiteral("txtDateB"));
    CriteriaField *dateE = m_controls.txtDateE = new CriteriaField(tab);
    dateE->setObjectName(QStringLiteral("txtDateE"));
    for (CriteriaField *field : {dateB, dateE}) {
        // Starting texts only; bindCriteria ends by showing the criteria's values, which replace
        // them.
        field->setText(QStringLiteral("89/12/12"));
        field->setAlignment(Qt::AlignCenter);
    }
    dates->addWidget(caption(QStringLiteral("統計日期:"), tab));
    dates->addWidget(dateB, 1);
    dates->addWidget(caption(QStringLiteral("-至-"), tab));
    dates->addWidget(dateE, 1);
    layout->addLayout(dates);

    // Empty until addReportButton fills it; the data page never gets a grid.
    m_buttonGrids[CriteriaPage] = new QGridLayout;
    layout->addLayout(m_buttonGrids[CriteriaPage]);

    auto *checks = new QHBoxLayout;
    m_controls.chkAddFree = new QCheckBox(QStringLiteral("總額含招待"), tab);
    m_controls.chkAddFree->setObjectName(QStringLiteral("chkAddFree"));
    m_controls.chkInvDetailWithRZT = new QCheckBox(QStringLiteral("含總部"), tab);
    m_controls.chkInvDetailWithRZT->setObjectName(QStringLiteral("chkInvDetailWithRZT"));
    checks->addWidget(m_controls.chkAddFree);
    checks->addWidget(m_controls.chkInvDetailWithRZT);
    // The stretch keeps the boxes at the left.
    checks->addStretch(1);
    layout->addLayout(checks);
    // Pushes the page's content to the top.
    layout->addStretch(1);
    return tab;
}

QWidget *MainForm::buildYearTab()
{
    auto *tab = new QWidget(&m_window);
    tab->setObjectName(QStringLiteral("tabYear"));
    auto *layout = new QVBoxLayout(tab);
    auto *year = new QHBoxLayout;
    CriteriaField *field = m_controls.txtYear = new CriteriaField(tab);
    field->setObjectName(QStringLiteral("txtYear"));
    field->setText(QStringLiteral("2006"));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    year->addWidget(caption(QStringLiteral("統計年度:"), tab));
    year->addWidget(field);
    year->addStretch(1);
    layout->addLayout(year);
    m_buttonGrids[YearPage] = new QGridLayout;
    layout->addLayout(m_buttonGrids[YearPage]);
    layout->addStretch(1);
    return tab;
}

QWidget *MainForm::buildSpecialTab()
{
    auto *tab = new QWidget(&m_window);
    tab->setObjectName(QStringLiteral("tabSpecial"));
    auto *layout = new QVBoxLayout(tab);
    // Starts empty; nothing in build() gives it text.
    QLabel *dates = m_controls.lblSpecialDates = caption(QString(), tab);
    dates->setObjectName(QStringLiteral("lblSpecialDates"));
    layout->addWidget(dates);
    m_buttonGrids[SpecialPage] = new QGridLayout;
    layout->addLayout(m_buttonGrids[SpecialPage]);
    layout->addStretch(1);
    return tab;
}

QPushButton *MainForm::addReportButton(const reports::ReportButton &place)
{
    // The page indexes the grid array; the data page's slot stays null, which the assertion
    // catches in debug builds, and at() throws past page 3.
    QGridLayout *grid = m_buttonGrids.at(static_cast<size_t>(place.page));
    Q_ASSERT(grid);
    // Parented to the page widget, so the button shows and hides with its tab.
    auto *button = new QPushButton(place.caption, m_controls.tabPage->widget(place.page));
    button->setObjectName(place.name);
    button->setFont(mingFace(11.25));
    pressedByEnter(button);
    grid->addWidget(button, place.row, place.column);
    // Records the button by report id for reportButton(); at() throws on an id past the ten slots.
    m_controls.reportButtons.at(static_cast<size_t>(place.id)) = button;
    return button;
}

void MainForm::setTabOrder()
{
    std::vector<std::pair<int, QWidget *>> places {
        {DateBPlace, m_controls.txtDateB},
        {DateEPlace, m_controls.txtDateE},
        {AddFreePlace, m_controls.chkAddFree},
        {InvDetailWithRZTPlace, m_controls.chkInvDetailWithRZT},
        {YearPlace, m_controls.txtYear},
        {StorePlace, m_controls.fgStore},
        {SelectStorePlace, m_controls.cmdSelectStore},
        {PresetPlace, m_controls.cboPreset},
        {SavePresetPlace, m_controls.cmdSavePreset},
        {DeletePresetPlace, m_controls.cmdDeletePreset},
        {ExitPlace, m_controls.cmdExit},
    };
    // Every report's button must already exist, made by addReportButton, since reportButton()
    // returns null otherwise.
    for (const reports::ReportButton &place : reports::reportButtons())
        places.emplace_back(place.tabOrder, m_controls.reportButton(place.id));
    // std::sort is not stable, so two controls with the same place have no fixed order between
    // them.
    std::sort(places.begin(), places.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // Each control is linked to the next: for example, places 1, 2 and 10 give txtDateB, then
    // txtDateE, then chkAddFree when no report button sits between them.
    for (size_t i = 1; i < places.size(); ++i)
        QWidget::setTabOrder(places[i - 1].second, places[i].second);
    // 附圖表 has no place of its own: it comes between the store list and
    // its button, as it stands.
    QWidget::setTabOrder(m_controls.fgStore, m_controls.chkCharts);
    // setTabOrder(a, b) moves b to follow a, so these two calls splice chkCharts in after fgStore
    // without breaking the rest of the chain.
    QWidget::setTabOrder(m_controls.chkCharts, m_controls.cmdSelectStore);
}

} // namespace rzt::ui
