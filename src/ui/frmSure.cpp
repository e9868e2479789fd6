/*
 * Builds and runs the program's modal message dialog: a sunken message panel, a list area showing
 * a recordset turned sideways, and a fixed-height bar with two buttons. SHOWMSG sets the message,
 * captions and title from its arguments, sizes and centres the dialog, places the buttons and runs
 * exec(). The button slots and reject() set m_answer, which SHOWMSG turns into 1 or 0 once exec()
 * returns. PickRST fills the Grid that the view reads through a GridTableModel, then copies the
 * computed column widths to the view. Whenever the bar is resized, the event filter places the
 * buttons again, in the mode SHOWMSG last stored in m_onlyFirst.
 */
#include "ui/frmSure.h"

#include "ui/Twips.h"

#include "db/Recordset.h"
#include "output/FontFaces.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "ui/GridTableModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace rzt::ui {

namespace {

// Bar and button sizes are given in twips and turned into pixels by pixels() when compiled.
constexpr int kButtonBarHeight = pixels(735);
constexpr int kButtonWidth = pixels(1215);
constexpr int kButtonHeight = pixels(495);

} // namespace

frmSure::frmSure(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSure"));
    setModal(true);
    setFont(QFont(output::mapFontFace(QStringLiteral("新細明體")), 12));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);

    m_messageArea = new QFrame(this);
    m_messageArea->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *messageLayout = new QVBoxLayout(m_messageArea);
    m_lblMsg = new QLabel(m_messageArea);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setAlignment(Qt::AlignCenter);
    m_lblMsg->setTextFormat(Qt::PlainText);
    m_lblMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLayout->addWidget(m_lblMsg);
    // The stretch factors give the list area two shares of the spare height and the message area
    // one; the bar below keeps its fixed height.
    layout->addWidget(m_messageArea, 1);

    m_listArea = new QFrame(this);
    auto *listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_listView = new QTableView(m_listArea);
    m_listModel = new GridTableModel(m_list, this);
    m_listView->setModel(m_listModel);
    m_listView->horizontalHeader()->hide();
    m_listView->verticalHeader()->hide();
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(m_listView);
    layout->addWidget(m_listArea, 2);

    m_buttonBar = new QWidget(this);
    m_buttonBar->setFixedHeight(kButtonBarHeight);
    m_cmdOK = new QPushButton(QStringLiteral("確定"), m_buttonBar);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("取消"), m_buttonBar);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With auto-default off on both buttons, moving focus to 取消 does not make it the Enter button,
    // so Enter stays with 確定.
    for (QPushButton *button : {m_cmdOK, m_cmdCancel}) {
        button->setFixedSize(kButtonWidth, kButtonHeight);
        button->setAutoDefault(false);
    }
    m_cmdOK->setDefault(true);
    layout->addWidget(m_buttonBar);

    // The bar gets its width when the dialog is laid out; the buttons follow.
    m_buttonBar->installEventFilter(this);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmSure::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSure::cmdCancel_Click);

    // The dialog starts at full height; SHOWMSG may make it short later.
    setFixedSize(pixels(WidthTwips), pixels(FullHeightTwips));
    // Empties the message and list and hides the list area before the first show.
    Form_Load();
}

frmSure::~frmSure()
{
    // The list outlives neither the view nor the model that read it.
    delete m_listView;
    // The model's parent is this dialog, so without this delete it would outlive m_list: member
    // destruction runs after this body but before the QObject parent deletes its children.
    delete m_listModel;
}

void frmSure::Form_Load()
{
    trap(QStringLiteral("frmSure_Form_Load"), ShowErrMsg, [&] {
        m_lblMsg->clear();
        m_list.setFixedRowCount(0);
        m_list.setRowCount(0);
        m_list.setColumnCount(0);
        m_listArea->hide();
    });
}

int frmSure::SHOWMSG(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn,
                     db::Recordset *pRST, const QString &pvButtonOKTitle,
                     const QString &pvButtonCancelTitle, bool pbShortSize)
{
    // Cleared first, so a failure before exec(), or an exec() that ends without either slot,
    // answers 0.
    m_answer = false;
    const bool shown = trap(QStringLiteral("frmSure_ShowMsg"), ShowErrMsg, [&] {
        QCoreApplication::processEvents();
        m_lblMsg->setText(pvMsg);
        if (pRST)
            PickRST(*pRST);
        // With a recordset of 3 fields and no records the grid is 3×1, only the field names, so it
        // stays hidden; 2 records make it 3×3 and it is shown.
        const bool listed = m_list.rowCount() >= 1 && m_list.columnCount() > 1;
        m_listArea->setVisible(listed);
        // The panel is hidden when the message is empty or whitespace only, such as "  ".
        m_messageArea->setVisible(!pvMsg.trimmed().isEmpty());
        m_cmdOK->setText(pvButtonOKTitle);
        m_cmdCancel->setText(pvButtonCancelTitle);
        setWindowTitle(pvTitle);

        // Compared upper-cased, so "n" and "N" both show 確定 alone; any other value, empty
        // included, shows both buttons.
        const bool onlyFirst = pvReturn.toUpper() == QLatin1String("N");
        // A recordset with fields but no records still leaves rows (its field names), so the
        // dialog keeps full height even with pbShortSize.
        const int height = m_list.rowCount() == 0 && pbShortSize ? pixels(ShortHeightTwips)
                                                                 : pixels(FullHeightTwips);
        setFixedSize(pixels(WidthTwips), height);
        // Stored so the event filter places the buttons the same way when the bar is resized
        // later; the placeButtons call here covers a bar that is already at its final size and
        // gets no Resize.
        m_onlyFirst = onlyFirst;
        placeButtons(onlyFirst);

        skip([&] {
            const QScreen *screen
                = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
            const QRect area = screen->geometry();
            // The task bar height is taken off the screen height before centring: a screen 1080
            // high, a dialog 394 high and a task bar 40 high give a top of (1080 - 394 - 40) / 2 =
            // 323.
            move(area.left() + (area.width() - width()) / 2,
                 area.top() + (area.height() - height - kTaskBarHeight) / 2);
        });
        m_cmdOK->setFocus();
        exec();
    });
    // Answers 1 only when trap ran the body through and 確定 set m_answer; a failure answers 0 even
    // if the answer was set.
    return shown && m_answer ? 1 : 0;
}

void frmSure::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Coming to the front lets the window events that wait run, so that
    // what lies behind the dialog is drawn anew.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        skip([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

bool frmSure::eventFilter(QObject *watched, QEvent *event)
{
    // The bar only gets its real width from the layout, so this is where the buttons reach their
    // final places.
    if (watched == m_buttonBar && event->type() == QEvent::Resize)
        placeButtons(m_onlyFirst);
    return QDialog::eventFilter(watched, event);
}

void frmSure::placeButtons(bool onlyFirst)
{
    // Before the first layout the bar may still have no width, so the dialog's own width stands
    // in.
    const int barWidth = m_buttonBar->width() > 0 ? m_buttonBar->width() : width();
    const int top = (m_buttonBar->height() - m_cmdOK->height()) / 2;
    if (onlyFirst) {
        m_cmdCancel->hide();
        m_cmdOK->move((barWidth - m_cmdOK->width()) / 2, top);
    } else {
        m_cmdCancel->show();
        // For a bar 440 wide and two buttons 81 wide, left = (440 - 162) / 3 = 92: 確定 at 92, 取消 at
        // 2 × 92 + 81 = 265, and 94 left on the right from the rounding.
        const int left = (barWidth - m_cmdOK->width() - m_cmdCancel->width()) / 3;
        m_cmdOK->move(left, top);
        m_cmdCancel->move(2 * left + m_cmdOK->width(), top);
    }
}

void frmSure::PickRST(db::Recordset &pRST)
{
    trap(
        QStringLiteral("frmSure_PickRST"), ShowErrMsg,
        [&] {
            // Updates are turned back on by the second lambda given to trap.
            m_list.setUpdatesEnabled(false);
            m_list.setFixedRowCount(0);
            // One row per field and one column of field names; each record read below adds a
            // column, so 3 fields and 2 records give 3 rows and 3 columns.
            m_list.setRowCount(pRST.fieldCount());
            m_list.setColumnCount(1);
            for (int field = 0; field < pRST.fieldCount(); ++field)
                m_list.setText(field, 0, pRST.fieldName(field));
            while (!pRST.eof()) {
                const int column = m_list.columnCount();
                m_list.setColumnCount(column + 1);
                for (int field = 0; field < pRST.fieldCount(); ++field)
                    m_list.setText(field, column, pRST.text(field));
                pRST.moveNext();
            }
            m_listSizes.autoSizeColumns();
        },
        [&] { m_list.setUpdatesEnabled(true); });
    // The widths are copied after trap returns, whatever happened inside it; m_listSizes holds
    // them in twips, hence pixels().
    for (int column = 0; column < m_list.columnCount(); ++column)
        m_listView->setColumnWidth(column, pixels(m_listSizes.columnWidth(column)));
}

void frmSure::cmdOK_Click()
{
    m_answer = true;
    // done() ends the exec() in SHOWMSG, which then reads m_answer.
    done(QDialog::Accepted);
}

void frmSure::cmdCancel_Click()
{
    m_answer = false;
    done(QDialog::Rejected);
}

void frmSure::reject()
{
    // Esc and the close box both come through reject(), so both answer 0.
    m_answer = false;
    QDialog::reject();
}

} // namespace rzt::ui
