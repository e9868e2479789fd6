// What the desktop program remembers of its user and the language of Qt's
// own dialogs: the last criteria across a restart, the named criteria sets
// of the main window, Qt's texts in Traditional Chinese.
#include "reports/CriteriaMemory.h"
#include "reports/Reports.h"
#include "shell/SettingsStore.h"
#include "ui/CriteriaField.h"
#include "ui/QtTranslation.h"
#include "ui/StatusLine.h"

#include "MainWindowSupport.h"
#include "PressButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace rzt;

namespace {

// The stores of the head office of both windows; X01 only in the first.
const char *const kStores = "insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
                            "('S01', '一店', '01', 1, 'C01'), ('S02', '二店', '01', 2, 'C02')";

QStringList selectedStores(const reports::ReportCriteria &criteria)
{
    QStringList codes;
    for (int row = 1; row < criteria.fgStore.rowCount(); ++row)
        codes << criteria.fgStore.text(row, 0);
    return codes;
}

// Types text into field as a user does: the field selects its text when it
// gets the focus, so the typing replaces it; Enter moves on.
void typeInto(QLineEdit *field, const QString &text)
{
    field->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Presses the button of the question box that modal is.
void answer(QWidget *modal, QMessageBox::StandardButton button)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    QTest::mouseClick(box->button(button), Qt::LeftButton);
}

} // namespace

class MemoryWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qtDialogsSpeakChinese();
    void criteriaAreRestoredAfterARestart();
    void aNamedSetIsSavedChosenAndDeleted();
    void theSaveDialogProposesTheReportAndPeriodInTheLastFolder();
};

void MemoryWindowTest::qtDialogsSpeakChinese()
{
    {
        const ui::QtTranslation texts;
        QVERIFY2(texts.loaded(), qPrintable(texts.fileName()));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Yes | QMessageBox::No);
        QVERIFY(!box.button(QMessageBox::Yes)->text().contains(QLatin1String("Yes")));
    }
    // Without the file the dialogs keep Qt's English texts.
    QTemporaryDir empty;
    const ui::QtTranslation missing(empty.path());
    QVERIFY(!missing.loaded());
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

void MemoryWindowTest::criteriaAreRestoredAfterARestart()
{
    QTemporaryDir settings;
    reports::CriteriaMemory memory(
        SettingsStore(settings.filePath(QStringLiteral("settings.ini"))));
    {
        test::ShownMainWindow w({kStores,
                                 "insert into Store (StoreID, StoreName, ZoneNo, ListNo, "
                                 "CompNo) values ('X01', '舊店', '01', 3, 'C09')"},
                                &memory);
        typeInto(w.window.txtDateB, QStringLiteral("950310"));
        typeInto(w.window.txtDateE, QStringLiteral("950320"));
        QCOMPARE(w.criteria.txtDateB, QStringLiteral("95/03/10"));
        QTest::mouseClick(w.window.chkAddFree, Qt::LeftButton);
        QVERIFY(w.criteria.chkAddFree);
        test::selectStores(w.criteria,
                           {QStringLiteral("S02"), QStringLiteral("X01"), QStringLiteral("S01")});
        // The user ends the program.
        QVERIFY(test::pressButton(w.window.cmdExit,
                                  [](QWidget *box) { answer(box, QMessageBox::Yes); }));
    }
    // The next start, on a head office without X01.
    test::ShownMainWindow w({kStores}, &memory);
    QCOMPARE(w.window.txtDateB->text(), QStringLiteral("95/03/10"));
    QCOMPARE(w.window.txtDateE->text(), QStringLiteral("95/03/20"));
    QCOMPARE(w.criteria.txtDateB, QStringLiteral("95/03/10"));
    QVERIFY(w.window.chkAddFree->isChecked());
    QVERIFY(!w.window.chkInvDetailWithRZT->isChecked());
    QCOMPARE(selectedStores(w.criteria),
             (QStringList {QStringLiteral("S02"), QStringLiteral("S01")}));

    // A window without a memory starts from the month of today, as before.
    test::ShownMainWindow plain({kStores});
    QCOMPARE(plain.window.txtDateB->text(), QStringLiteral("95/03/01"));
    QVERIFY(selectedStores(plain.criteria).isEmpty());
    QVERIFY(!plain.window.cboPreset->isVisible());
}

void MemoryWindowTest::aNamedSetIsSavedChosenAndDeleted()
{
    QTemporaryDir settings;
    reports::CriteriaMemory memory(
        SettingsStore(settings.filePath(QStringLiteral("settings.ini"))));
    test::ShownMainWindow w({kStores}, &memory);
    QVERIFY(w.window.cboPreset->isVisible());
    QVERIFY(!w.window.cmdDeletePreset->isEnabled());
    typeInto(w.window.txtDateB, QStringLiteral("950301"));
    typeInto(w.window.txtDateE, QStringLiteral("950305"));
    test::selectStores(w.criteria, {QStringLiteral("S01")});

    const auto saveAs = [&](const QString &name, bool replace = true) {
        // A name in use asks before it is replaced.
        QTimer question;
        question.setInterval(5);
        QObject::connect(&question, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                answer(box, replace ? QMessageBox::Yes : QMessageBox::No);
        });
        question.start();
        return test::pressButton(w.window.cmdSavePreset, [&](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            QVERIFY(input);
            auto *field = input->findChild<QLineEdit *>();
            field->selectAll();
            QTest::keyClicks(field, name);
            QTest::keyClick(field, Qt::Key_Return);
        });
    };
    QVERIFY(saveAs(QStringLiteral("Morning")));
    QCOMPARE(w.window.cboPreset->currentText(), QStringLiteral("Morning"));
    QVERIFY(w.window.elaMsg->caption().contains(QStringLiteral("Morning")));
    std::optional<reports::CriteriaSet> saved = memory.preset(QStringLiteral("Morning"));
    QVERIFY(saved);
    QCOMPARE(saved->dateB, QStringLiteral("2006/03/01"));
    QCOMPARE(saved->dateE, QStringLiteral("2006/03/05"));
    QCOMPARE(saved->stores, QStringList {QStringLiteral("S01")});

    // Other criteria, then the set chosen again with the keys.
    typeInto(w.window.txtDateE, QStringLiteral("950331"));
    test::selectStores(w.criteria, {QStringLiteral("S02")});
    QVERIFY(saveAs(QStringLiteral("Month end")));
    QCOMPARE(w.window.cboPreset->count(), 3); // the empty choice, Morning, Month end
    w.window.cboPreset->setFocus();
    QTest::keyClick(w.window.cboPreset, Qt::Key_Up);
    QCOMPARE(w.window.cboPreset->currentText(), QStringLiteral("Morning"));
    QCOMPARE(w.window.txtDateE->text(), QStringLiteral("95/03/05"));
    QCOMPARE(selectedStores(w.criteria), QStringList {QStringLiteral("S01")});

    // Saving under a name in use and answering No keeps the saved set.
    typeInto(w.window.txtDateE, QStringLiteral("950310"));
    QVERIFY(saveAs(QStringLiteral("Month end"), false));
    QCOMPARE(memory.preset(QStringLiteral("Month end"))->dateE, QStringLiteral("2006/03/31"));

    // Deleting asks first.
    w.window.cboPreset->setFocus();
    QTest::keyClick(w.window.cboPreset, Qt::Key_Down);
    QCOMPARE(w.window.cboPreset->currentText(), QStringLiteral("Month end"));
    QVERIFY(test::pressButton(w.window.cmdDeletePreset,
                              [](QWidget *box) { answer(box, QMessageBox::Yes); }));
    QCOMPARE(memory.presetNames(), QStringList {QStringLiteral("Morning")});
    QCOMPARE(w.window.cboPreset->count(), 2);
    QVERIFY(!w.window.cmdDeletePreset->isEnabled());
}

void MemoryWindowTest::theSaveDialogProposesTheReportAndPeriodInTheLastFolder()
{
    test::ShownMainWindow w({kStores});
    QTemporaryDir out;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString firstFolder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    test::selectStores(w.criteria, {QStringLiteral("S01")});

    // Saves the workbook of report F through the preview's save dialog;
    // answers the folder it opened in and the name it proposed.
    const auto saveWorkbook = [&](const QString &chosen) {
        std::pair<QString, QString> seen;
        const bool previewed
            = test::pressButton(w.window.reportButton(reports::ReportId::F), [&](QWidget *preview) {
                  auto *save = preview->findChild<QPushButton *>(QStringLiteral("cmdSaveXLS"));
                  QVERIFY(save);
                  QVERIFY(test::pressButton(save, [&](QWidget *modal) {
                      auto *dialog = qobject_cast<QFileDialog *>(modal);
                      QVERIFY(dialog);
                      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                      QVERIFY(name);
                      seen = {dialog->directory().absolutePath(), name->text()};
                      // Set whole: typed, the completer's list would take the Enter.
                      name->setText(chosen);
                      QTest::keyClick(name, Qt::Key_Return);
                  }));
              });
        [&] { QVERIFY(previewed); }();
        return seen;
    };

    const auto [folder, proposed] = saveWorkbook(out.filePath(QStringLiteral("march.xlsx")));
    QCOMPARE(folder, QDir(firstFolder).absolutePath());
    QCOMPARE(proposed, w.preview().fvHeader + QStringLiteral("_95-03.xlsx"));
    QVERIFY(QFileInfo(out.filePath(QStringLiteral("march.xlsx"))).size() > 0);

    // The next one opens where the last one went; the week names its days.
    typeInto(w.window.txtDateB, QStringLiteral("950306"));
    typeInto(w.window.txtDateE, QStringLiteral("950312"));
    const auto [next, week] = saveWorkbook(out.filePath(QStringLiteral("week.xlsx")));
    QCOMPARE(next, QDir(out.path()).absolutePath());
    QCOMPARE(week, w.preview().fvHeader + QStringLiteral("_95-03-06~95-03-12.xlsx"));
}

QTEST_MAIN(MemoryWindowTest)
#include "MemoryWindowTest.moc"
