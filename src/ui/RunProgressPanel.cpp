/*
 * Keeps the latest progress a report run has told and shows it as a line of text, a bar and a
 * cancel button. tell() merges each partial report into the fields, refresh() pushes those fields
 * to the bar and label, and start() resets them before a run. text() builds the line from
 * whichever fields are set. After 取消 is pressed the label keeps its 取消中 suffix, because refresh()
 * stops rewriting it while the button is disabled.
 */
#include "ui/RunProgressPanel.h"

#include "shell/UserInterface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace rzt::ui {

namespace {
// The head office's own rows come as the pseudo-store "RZT".
const QString kHeadOffice = QStringLiteral("RZT");
// The stores done of all, and the first few still awaited.
QString storesText(int done, int of, const QStringList &awaited)
{
    // kNamed caps how many awaited stores are listed by code. Six awaited give "等候 S1 S2 S3 S4 等 6
    // 家": the count covers all six, not just the two left out.
    constexpr int kNamed = 4;
    // With of at 0, meaning the number of stores is not known, only the done count is shown.
    QString text = of > 0 ? QStringLiteral("已完成 %1/%2 家").arg(done).arg(of)
                          : QStringLiteral("已完成 %1 家").arg(done);
    if (!awaited.isEmpty()) {
        text += QStringLiteral("  等候 ") + awaited.mid(0, kNamed).join(u' ');
        if (awaited.size() > kNamed)
            text += QStringLiteral(" 等 %1 家").arg(awaited.size());
    }
    return text;
}

} // namespace

RunProgressPanel::RunProgressPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlRunProgress"));
    // The main window shows the hourglass while a run reads; the panel
    // keeps the arrow, so 取消 looks as usable as it is.
    setCursor(Qt::ArrowCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_where = new QLabel(this);
    m_where->setObjectName(QStringLiteral("lblRunProgress"));
    m_where->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("barRunProgress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(120);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancelRun"));
    m_cancel->setAutoDefault(true);
    layout->addWidget(m_where, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        // Built from the fields as last told, so the notice is appended to whatever the line
        // showed at the click.
        m_where->setText(text() + QStringLiteral("  取消中..."));
        Q_EMIT cancelRequested();
    });
}

void RunProgressPanel::start()
{
    m_store.clear();
    m_day.clear();
    m_connecting = false;
    m_rows = 0;
    m_waited = 0;
    m_step = 0;
    m_steps = 0;
    // -1 means no side-by-side store count has come yet, so text() leaves the stores part out
    // until one does.
    m_storesDone = -1;
    m_awaited.clear();
    // A 0..0 range makes the bar a busy indicator until refresh() learns a step count.
    m_bar->setRange(0, 0);
    m_cancel->setEnabled(true);
    refresh();
}

void RunProgressPanel::tell(const RunProgress &progress)
{
    if (!progress.store.isEmpty()) {
        // A new store, or a switch between connecting and reading, restarts the wait so seconds
        // from the old state are not shown against the new one.
        if (progress.store != m_store || progress.connecting != m_connecting)
            m_waited = 0;
        m_store = progress.store;
        m_day = progress.day;
        m_connecting = progress.connecting;
    }
    if (progress.steps > 0) {
        m_steps = progress.steps;
        // Step is taken as 1-based and the bar shows the steps before it, clamped. Step 3 of 10
        // puts the bar at 2, step 0 stays at 0, and step 15 of 10 stops at 10.
        m_step = std::clamp(progress.step - 1, 0, progress.steps);
    }
    if (progress.storesDone >= 0) {
        m_storesDone = progress.storesDone;
        m_awaited = progress.awaited;
    }
    // Negative rows, waited or storesDone mean "not told", and the old value stays.
    if (progress.rows >= 0)
        m_rows = progress.rows;
    if (progress.waited >= 0)
        m_waited = progress.waited;
}

QString RunProgressPanel::text() const
{
    QStringList parts;
    if (!m_store.isEmpty()) {
        QString where
            = m_store == kHeadOffice ? QStringLiteral("總部") : QStringLiteral("分店 ") + m_store;
        if (m_connecting)
            where += QStringLiteral(" 連線中");
        parts << where;
    }
    if (!m_day.isEmpty())
        parts << m_day;
    if (m_rows > 0)
        parts << QStringLiteral("%1 筆").arg(m_rows);
    if (m_waited > 0)
        parts << QStringLiteral("已等候 %1 秒").arg(m_waited);
    // m_steps serves as the total of stores here; while it is 0 only the done count is printed.
    if (m_storesDone >= 0)
        parts << storesText(m_storesDone, m_steps, m_awaited);
    if (parts.isEmpty())
        return QStringLiteral("報表執行中...");
    return parts.join(QStringLiteral("  "));
}

void RunProgressPanel::refresh()
{
    if (m_steps > 0) {
        m_bar->setRange(0, m_steps);
        m_bar->setValue(m_step);
    }
    // While 取消 is disabled, the label keeps the cancel notice set by the click handler.
    if (m_cancel->isEnabled())
        m_where->setText(text());
}

} // namespace rzt::ui
