#pragma once

#include "shell/Grid.h"
#include "shell/GridSizes.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace rzt::db {
class Recordset;
}

namespace rzt::ui {

class GridTableModel;

// The program's own message dialog: a message, an optional list, and the
// buttons "確定" and "取消" whose captions every call sets anew. Fixed size,
// no minimise or maximise button, no task bar entry. Created on first use
// and kept hidden between calls.
class frmSure : public QDialog
{
    Q_OBJECT

public:
    // Widths and heights of the dialog, in twips.
    static constexpr int WidthTwips = 6600;
    static constexpr int FullHeightTwips = 5910;
    static constexpr int ShortHeightTwips = 4200;

    explicit frmSure(QWidget *parent = nullptr);
    ~frmSure() override;

    // Shows pvMsg modally and answers non-zero when "確定" (the first button)
    // closed the dialog, 0 for the second button, the close box, Esc, or a
    // failure. pvReturn "N" (any case) shows the first button alone,
    // centred. pRST, when given, is listed sideways: its field names in the
    // first column, one column per record. With pbShortSize and no list the
    // dialog is made short. Failures follow the failure rule under
    // "frmSure_ShowMsg".
    int SHOWMSG(const QString &pvMsg, const QString &pvTitle = QString(),
                const QString &pvReturn = QString(), db::Recordset *pRST = nullptr,
                const QString &pvButtonOKTitle = QStringLiteral("確定"),
                const QString &pvButtonCancelTitle = QStringLiteral("取消"),
                bool pbShortSize = false);

    // The parts, for the windows that look at them.
    QFrame *messageArea() const { return m_messageArea; }
    QLabel *messageLabel() const { return m_lblMsg; }
    QFrame *listArea() const { return m_listArea; }
    QWidget *buttonBar() const { return m_buttonBar; }
    QPushButton *okButton() const { return m_cmdOK; }
    QPushButton *cancelButton() const { return m_cmdCancel; }
    const Grid &list() const { return m_list; }

    // Fills the list from pRST, turned sideways, and sizes its columns.
    // Failures follow the failure rule under "frmSure_PickRST".
    void PickRST(db::Recordset &pRST);

    // Places the buttons in the bar: the first alone and centred, or both
    // with three equal gaps.
    void placeButtons(bool onlyFirst);

public Q_SLOTS:
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Form_Load();

    Grid m_list;
    GridSizes m_listSizes {m_list};
    GridTableModel *m_listModel = nullptr;
    QFrame *m_messageArea = nullptr;
    QLabel *m_lblMsg = nullptr;
    QFrame *m_listArea = nullptr;
    QTableView *m_listView = nullptr;
    QWidget *m_buttonBar = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    bool m_answer = false;
    bool m_onlyFirst = false;
};

} // namespace rzt::ui
