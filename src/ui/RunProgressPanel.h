#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace rzt {
struct RunProgress;
}

namespace rzt::ui {

// The band of the main window that a report run shows while it reads: where
// it is (the store, "連線中" while its database opens and the seconds it has
// waited, the day, the rows so far), a bar (the stores done of all, or
// moving when the run does not know how many), and the button 取消
// (cmdCancelRun), which stops the run at its next store or day.
class RunProgressPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RunProgressPanel(QWidget *parent = nullptr);

    // Starts a run's progress afresh: no store, no rows, 取消 in use.
    void start();
    // What the run told: fields it left empty keep what it told before; a
    // new store starts without day and wait. Shown at the next refresh.
    void tell(const RunProgress &progress);
    // Shows what the run told so far.
    void refresh();
    // The text shown: "分店 S01  95/03/02  120 筆", "分店 S02 連線中  已等候 3 秒";
    // with stores read side by side also "已完成 12/200 家  等候 S13 S17".
    QString text() const;

    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // 取消 was pressed; the button is out of use from then on.
    void cancelRequested();

private:
    QLabel *m_where = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_store;
    QString m_day;
    bool m_connecting = false;
    int m_rows = 0;
    int m_waited = 0;
    int m_step = 0; // stores done, of m_steps; 0 of 0 when not known
    int m_steps = 0;
    int m_storesDone = -1; // stores read side by side: done, and those still awaited
    QStringList m_awaited;
};

} // namespace rzt::ui
