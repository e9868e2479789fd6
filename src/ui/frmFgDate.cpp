/*
 * Shows a one-month calendar dialog over dialogs::MonthCalendar, which holds the month sheet, its
 * sizes in twips and the current cell, and draws that sheet in a fixed-size table view. The month
 * buttons, clicks and Enter go to the calendar, and showMonth then puts the sheet back on the
 * view. A pick stores the calendar's text in m_tag and accepts; pickDate then reads m_tag as a
 * date and writes it to DATEPICKED in the display's form. m_showing stops showMonth's own changes
 * to the current cell from going back to the calendar.
 */
#include "ui/frmFgDate.h"

#include "ui/GridTableModel.h"
#include "ui/Twips.h"

#include "dates/DateForms.h"
#include "output/FontFaces.h"
#include "shell/ErrorLog.h"
#include "shell/Failure.h"
#include "shell/FailureRule.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace rzt::ui {

namespace {

constexpr int kDaysPerWeek = 7;
constexpr int kWeekRows = 6;

// The grid on screen: seven 40-pixel columns, a 24-pixel header row and six
// weeks of 25 pixels (five of 30 when the month needs only five).
constexpr int kGridWidthPixels = kDaysPerWeek * 40;
constexpr int kHeaderPixels = 24;
// 24 + 6 × 25 = 174 pixels high; the width is 7 × 40 = 280 pixels.
constexpr int kGridHeightPixels = kHeaderPixels + kWeekRows * 25;

} // namespace

// Title bar and close box only; on Windows the frame cannot be resized.
frmFgDate::frmFgDate(const DateDisplay &display, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
    , m_calendar(display)
{
    setObjectName(QStringLiteral("frmFgDate"));
    setWindowTitle(QStringLiteral("選取日期"));
    setModal(true);
    setFont(QFont(output::mapFontFace(QStringLiteral("新細明體")), 10));

    m_imgPrev = new QToolButton(this);
    m_imgPrev->setObjectName(QStringLiteral("imgPrev"));
    m_imgPrev->setArrowType(Qt::LeftArrow);
    m_imgPrev->setAutoRaise(true);
    m_imgPrev->setToolTip(QStringLiteral("上個月"));
    // The arrows never take focus, so the keys stay with the grid.
    m_imgPrev->setFocusPolicy(Qt::NoFocus);
    m_imgPrev->setFixedSize(28, 28);

    m_imgNext = new QToolButton(this);
    m_imgNext->setObjectName(QStringLiteral("imgNext"));
    m_imgNext->setArrowType(Qt::RightArrow);
    m_imgNext->setAutoRaise(true);
    m_imgNext->setToolTip(QStringLiteral("下個月"));
    m_imgNext->setFocusPolicy(Qt::NoFocus);
    m_imgNext->setFixedSize(28, 28);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignCenter);
    QFont titleFont = font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    m_label1->setFont(titleFont);

    // Set in twips before the model is built: 24 × kTwipsPerPixel, which pixels() in showMonth
    // turns back into a 24-pixel header.
    m_calendar.sizes().setRowHeight(0, kHeaderPixels * kTwipsPerPixel);
    m_model = new GridTableModel(m_calendar.grid(), GridTableModel::TitleRows::AsHeader, this);
    m_fgCal = new QTableView(this);
    m_fgCal->setModel(m_model);
    m_fgCal->setObjectName(QStringLiteral("fgCal"));
    m_fgCal->setFrameShape(QFrame::NoFrame);
    // The same 280 × 174 area is passed in twips to the calendar below, so the calendar divides
    // its row heights within the space the view really has.
    m_fgCal->setFixedSize(kGridWidthPixels, kGridHeightPixels);
    m_fgCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgCal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fgCal->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fgCal->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_fgCal->setTabKeyNavigation(false);
    m_fgCal->setCornerButtonEnabled(false);
    m_fgCal->verticalHeader()->hide();
    m_fgCal->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Sections as small as one pixel, so the style's minimum does not enlarge row or column sizes
    // that come from twips.
    m_fgCal->verticalHeader()->setMinimumSectionSize(1);
    QHeaderView *header = m_fgCal->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    m_fgCal->installEventFilter(this);

    m_lblDate = new QLabel(this);
    m_lblDate->setObjectName(QStringLiteral("lblDate"));

    m_cmdExit = new QPushButton(QStringLiteral("離開"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Enter belongs to the grid: it picks the current day.
    m_cmdExit->setAutoDefault(false);
    m_cmdExit->setDefault(false);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_imgPrev);
    titleRow->addWidget(m_label1, 1);
    titleRow->addWidget(m_imgNext);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_lblDate, 1);
    buttonRow->addWidget(m_cmdExit);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(titleRow);
    layout->addWidget(m_fgCal);
    layout->addLayout(buttonRow);

    connect(m_imgPrev, &QToolButton::clicked, this, &frmFgDate::imgPrev_Click);
    connect(m_imgNext, &QToolButton::clicked, this, &frmFgDate::imgNext_Click);
    // Leaving through 離開 leaves m_tag empty, so pickDate answers false.
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fgCal, &QTableView::clicked, this, &frmFgDate::fgCal_Click);
    connect(m_fgCal->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // Keys move the current cell too; Enter picks whatever it is.
                if (m_showing)
                    return;
                skip([&] {
                    if (current.isValid())
                        m_calendar.setCurrentCell(m_model->gridRow(current.row()),
                                                  current.column());
                    else
                        m_calendar.clearCurrent();
                });
            });

    // Given before the first DoCalendar, so the very first month is already sized for this grid.
    m_calendar.setGridSize(kGridWidthPixels * kTwipsPerPixel, kGridHeightPixels * kTwipsPerPixel);
    // A new dialog opens on the current month.
    DoCalendar(QDate::currentDate());
    m_fgCal->setFocus();
}

frmFgDate::~frmFgDate()
{
    // The month sheet outlives neither the view nor the model that read it.
    delete m_fgCal;
    delete m_model;
}

bool frmFgDate::PickDate()
{
    // With no date, the sheet stays on the month last shown.
    return pickDate(nullptr);
}

bool frmFgDate::PickDate(const QVariant &date)
{
    return pickDate(&date);
}

bool frmFgDate::pickDate(const QVariant *date)
{
    bool picked = false;
    trap(QStringLiteral("frmFgDate_PickDate"), ShowErrMsg, [&] {
        // Cleared first, so closing without a pick (離開, Esc, the close box) leaves it empty.
        m_tag.clear();
        if (date) {
            const QDate wanted = dialogs::MonthCalendar::dateFromValue(*date);
            // When dateFromValue gives an invalid date, the sheet falls back to today's month.
            DoCalendar(wanted.isValid() ? wanted : QDate::currentDate());
        }
        m_fgCal->setFocus();
        exec();
        // No pick: DATEPICKED is left unchanged and the answer stays false.
        if (m_tag.isEmpty())
            return;
        const std::optional<QDate> day = readDate(m_tag);
        // A pick whose text readDate cannot read is raised as a TypeMismatch failure that carries
        // the text.
        if (!day)
            throw Failure(FailureCode::TypeMismatch, QStringLiteral("無效的日期: ") + m_tag);
        // DATEPICKED is written only after a successful read, and then picked becomes true.
        DATEPICKED = DBDateDisp(*day, m_calendar.display());
        picked = true;
    });
    return picked;
}

void frmFgDate::DoCalendar(const QDate &date)
{
    // Rebuilds the sheet for date's month, then shows it.
    m_calendar.DoCalendar(date);
    showMonth();
}

void frmFgDate::imgNext_Click()
{
    m_calendar.nextMonth();
    showMonth();
}

void frmFgDate::imgPrev_Click()
{
    m_calendar.previousMonth();
    showMonth();
}

void frmFgDate::fgCal_Click(const QModelIndex &index)
{
    // An empty answer from clickCell leaves the dialog open.
    const QString picked = m_calendar.clickCell(m_model->gridRow(index.row()), index.column());
    if (!picked.isEmpty())
        takePick(picked);
}

void frmFgDate::fgCal_Enter()
{
    QString picked;
    // The same rule as a click: an empty answer keeps the dialog open.
    skip([&] { picked = m_calendar.pickCurrent(); });
    if (!picked.isEmpty())
        takePick(picked);
}

void frmFgDate::takePick(const QString &picked)
{
    // The reference line is refreshed from the calendar before the dialog hides.
    m_lblDate->setText(m_calendar.referenceText());
    m_tag = picked;
    // Hiding ends the modal run; the window stays for the next pick.
    accept();
}

bool frmFgDate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fgCal && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and keypad Enter both pick; the event is consumed, so the view does not act on it
        // and no button fires.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            fgCal_Enter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the month sheet as it stands: the model has the texts; here the
// sizes (twips to pixels), the marked day, the title and the reference date.
void frmFgDate::showMonth()
{
    const GridSizes &sizes = m_calendar.sizes();
    // Held for the whole method, so the setCurrentIndex calls below do not move the calendar's own
    // current cell.
    const QScopedValueRollback guard(m_showing, true);

    QHeaderView *header = m_fgCal->horizontalHeader();
    // The header shows row 0 of the sheet, so its height comes from row 0's size.
    header->setFixedHeight(pixels(sizes.rowHeight(0)));
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_fgCal->setColumnWidth(column, pixels(sizes.columnWidth(column)));
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_fgCal->setRowHeight(row, pixels(sizes.rowHeight(m_model->gridRow(row))));
    // With the heights shared out for five weeks the sixth lies below the
    // grid's edge: keep it out of the keys' way and of the scrolling.
    m_fgCal->setRowHidden(kWeekRows - 1, m_calendar.weekRowsSized() < kWeekRows);

    const GridCursor &current = m_calendar.current();
    const int row = m_model->modelRow(current.row());
    // The calendar's cell is shown only when its row maps into the model and its column is not
    // negative; otherwise the view's current cell is cleared.
    if (current.row() >= 0 && row >= 0 && row < m_model->rowCount() && current.column() >= 0)
        m_fgCal->setCurrentIndex(m_model->index(row, current.column()));
    else
        m_fgCal->setCurrentIndex(QModelIndex());
    // The scroll bars are off, so the view is scrolled back to the first week after the rows are
    // resized.
    m_fgCal->scrollToTop();

    m_label1->setText(m_calendar.title());
    m_lblDate->setText(m_calendar.referenceText());
}

} // namespace rzt::ui
