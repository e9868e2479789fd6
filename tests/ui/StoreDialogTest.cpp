#include "ui/fmStoreDisp.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "shell/Grid.h"

#include "DbTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace rzt;

class StoreDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::SuiteFolder> suite;
    std::unique_ptr<test::ScopedRecordingUi> ui;
    std::unique_ptr<ui::fmStoreDisp> dialog;
    Grid fgStore;

    // Runs actions once the dialog is shown and closes it by its close box
    // if the actions left it open, so that no test can wait for a user.
    bool choose(const std::function<void()> &actions)
    {
        QTimer::singleShot(0, dialog.get(), [&] {
            actions();
            if (dialog->isVisible())
                dialog->close();
        });
        return dialog->SelectStoreToGrid(fgStore);
    }

    // The view row showing a grid row whose column holds text.
    QModelIndex indexOf(const QString &text, int column) const
    {
        const Grid &list = dialog->selection().list();
        const int row = list.findRow(text, column, 1);
        return row < 0 ? QModelIndex() : dialog->fgList()->model()->index(row - 1, column);
    }

    void clickRow(const QModelIndex &index)
    {
        QTableView *view = dialog->fgList();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    QStringList chosen() const
    {
        QStringList ids;
        for (int row = 1; row < fgStore.rowCount(); ++row)
            ids << fgStore.text(row, 0);
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        suite = std::make_unique<test::SuiteFolder>();
        ui = std::make_unique<test::ScopedRecordingUi>();
        globals().gCnn = std::make_shared<db::Connection>(
            QStringLiteral("Provider=SQLite;Data Source=") + suite->path(QStringLiteral("HQ.db")));
        globals().gCnn->open();
        SetDBType();
        db::runScript(*globals().gCnn,
                      db::schemaScript(QStringLiteral("headoffice"), db::Backend::Sqlite));
        db::runScript(*globals().gCnn,
                      QStringLiteral("insert into Store (StoreID, ZoneNo, ListNo) values"
                                     " ('S02', '01', 2), ('S01', '01', 1), ('T01', '02', 1),"
                                     " ('X01', 'XXX', 1);"));
        dialog = std::make_unique<ui::fmStoreDisp>(globals());
        fgStore.setRowCount(1);
        fgStore.setColumnTitles(QStringLiteral("店代號"));
    }

    void cleanup()
    {
        dialog.reset();
        ui.reset();
        suite.reset(); // restores the global settings, connection included
    }

    void controlsCarryTheirTexts()
    {
        QCOMPARE(dialog->chkSelectStoreAll()->text(), QStringLiteral("選擇所有的分店"));
        QCOMPARE(dialog->cmdOK()->text(), QStringLiteral("確定"));
        QCOMPARE(dialog->cmdCancel()->text(), QStringLiteral("&X取消"));
        QVERIFY(dialog->isModal());
    }

    void clickedStoresArePaintedAndCopiedInListOrder()
    {
        QVariant painted;
        QVariant unpainted;
        bool hiddenByOk = false;
        const bool confirmed = choose([&] {
            clickRow(indexOf(QStringLiteral("T01"), 1));
            clickRow(indexOf(QStringLiteral("S02"), 1));
            painted = indexOf(QStringLiteral("S02"), 1).data(Qt::BackgroundRole);
            unpainted = indexOf(QStringLiteral("S01"), 1).data(Qt::BackgroundRole);
            QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
            hiddenByOk = !dialog->isVisible();
        });
        QVERIFY(hiddenByOk);
        QVERIFY(confirmed);
        QCOMPARE(chosen(), (QStringList {QStringLiteral("S02"), QStringLiteral("T01")}));
        QCOMPARE(painted.value<QBrush>().color(), QColor(128, 255, 255));
        QVERIFY(!unpainted.isValid());
        // Zone "XXX" is not listed; the header row shows the column titles.
        QVERIFY(!indexOf(QStringLiteral("X01"), 1).isValid());
        QCOMPARE(dialog->fgList()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("區域別"));
    }

    void zoneRowFoldsAndOkOnItKeepsTheDialogOpen()
    {
        fgStore.appendRow(QStringLiteral("OLD"));
        bool foldedInView = false;
        bool openAfterOk = false;
        const bool confirmed = choose([&] {
            clickRow(indexOf(QStringLiteral("S01"), 1));
            const QModelIndex zone = dialog->fgList()->model()->index(0, 0);
            clickRow(zone);
            foldedInView = dialog->fgList()->isRowHidden(indexOf(QStringLiteral("S01"), 1).row());
            QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
            openAfterOk = dialog->isVisible();
            // The close box: a store was marked, yet nothing is chosen.
        });
        QVERIFY(foldedInView);
        QVERIFY(openAfterOk);
        QVERIFY(!confirmed);
        QCOMPARE(fgStore.rowCount(), 1);
        QVERIFY(dialog->isHidden()); // hidden, kept for the next use
    }

    void selectAllWithoutCurrentRowAndTheNextOpening()
    {
        QVERIFY(choose([&] {
            QTest::keyClick(dialog->chkSelectStoreAll(), Qt::Key_Space);
            QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
        }));
        QCOMPARE(
            chosen(),
            (QStringList {QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("T01")}));

        // The list is rebuilt unmarked; the box stays checked; "&X取消" gives
        // no selection.
        bool stillChecked = false;
        QVariant background;
        QVERIFY(!choose([&] {
            stillChecked = dialog->chkSelectStoreAll()->isChecked();
            background = indexOf(QStringLiteral("S01"), 1).data(Qt::BackgroundRole);
            clickRow(indexOf(QStringLiteral("T01"), 1));
            QTest::mouseClick(dialog->cmdCancel(), Qt::LeftButton);
        }));
        QVERIFY(stillChecked);
        QVERIFY(!background.isValid());
        QCOMPARE(fgStore.rowCount(), 1);
    }

    void escapeGivesNoSelection()
    {
        QVERIFY(!choose([&] {
            clickRow(indexOf(QStringLiteral("S01"), 1));
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        }));
        QCOMPARE(fgStore.rowCount(), 1);
        QVERIFY(ui->boxes.empty());
    }
};

QTEST_MAIN(StoreDialogTest)
#include "StoreDialogTest.moc"
