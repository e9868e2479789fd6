/*
 * Drives the store-choosing dialog through its modal call SelectStoreToGrid, with a head office
 * database of four stores built afresh for every test in init and removed in cleanup. Each test
 * hands choose() the clicks and keys to play once the dialog is up. choose queues them on the
 * dialog's event loop, closes the dialog if they left it open and returns what SelectStoreToGrid
 * reported. indexOf and clickRow turn a store ID into a row of the dialog's table view, and
 * chosen() reads back the IDs the dialog wrote into the fgStore grid below its title row.
 */
#include "ui/fmStoreDisp.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "shell/Grid.h"

#include "DbTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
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
    // Records the message boxes the code under test would show, so a test can check that none came
    // up instead of blocking on one.
    std::unique_ptr<test::ScopedRecordingUi> ui;
    std::unique_ptr<ui::fmStoreDisp> dialog;
    // The caller's grid: row 0 holds the column title and the chosen store IDs go in rows 1 and
    // on, which is where chosen() reads them.
    Grid fgStore;

    // Runs actions once the dialog is shown and closes it by its close box
    // if the actions left it open, so that no test can wait for a user.
    bool choose(const std::function<void()> &actions)
    {
        // A zero-delay timer fires only once SelectStoreToGrid's modal loop is running, so the
        // actions meet the dialog already shown. With the dialog as context, the call is dropped
        // if the dialog is deleted first.
        QTimer::singleShot(0, dialog.get(), [&] {
            actions();
            if (dialog->isVisible())
                dialog->close();
        });
        // Returns once the dialog is closed or hidden. The tests expect true after OK, Enter or
        // Return, and false after cancel or Esc.
        return dialog->SelectStoreToGrid(fgStore);
    }

    // The view row showing a grid row whose column holds text.
    QModelIndex indexOf(const QString &text, int column) const
    {
        const Grid &list = dialog->selection().list();
        // The dialog's own grid also keeps a title in row 0, so the search starts at row 1 and
        // view rows are grid rows minus one: a store found at grid row 3 is view row 2. A store
        // that is not listed gives an invalid index.
        const int row = list.findRow(text, column, 1);
        return row < 0 ? QModelIndex() : dialog->fgList()->model()->index(row - 1, column);
    }

    void clickRow(const QModelIndex &index)
    {
        QTableView *view = dialog->fgList();
        // Clicks the middle of the cell as a user would, so the view's own mouse handling marks,
        // unmarks or folds the row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    QStringList chosen() const
    {
        QStringList ids;
        // Row 0 is the title row set in init, so the IDs start at row 1.
        for (int row = 1; row < fgStore.rowCount(); ++row)
            ids << fgStore.text(row, 0);
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        suite = std::make_unique<test::SuiteFolder>();
        ui = std::make_unique<test::ScopedRecordingUi>();
        // The dialog reads its stores through the global connection, so the connection is opened
        // and filled before the dialog is made below.
        globals().gCnn = std::make_shared<db::Connection>(
            QStringLiteral("Provider=SQLite;Data Source=") + suite->path(QStringLiteral("HQ.db")));
        globals().gCnn->open();
        SetDBType();
        db::runScript(*globals().gCnn,
                      db::schemaScript(QStringLiteral("headoffice"), db::Backend::Sqlite));
        // The rows are inserted out of list order and X01 sits in zone XXX, so the tests can see
        // the dialog sort by zone and list number and leave zone XXX out.
        db::runScript(*globals().gCnn,
                      QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo) values"
                                     " ('S02', '二店', '01', 2), ('S01', '一店', '01', 1),"
                                     " ('T01', '台中店', '02', 1), ('X01', '舊店', 'XXX', 1);"));
        dialog = std::make_unique<ui::fmStoreDisp>(globals());
        // Only the title row is kept, so every test starts with nothing chosen.
        fgStore.setRowCount(1);
        fgStore.setColumnTitles(QStringLiteral("店代號"));
    }

    void cleanup()
    {
        // The dialog goes first, while the connection it was built with is still in place.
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
        // T01 is clicked before S02, yet the grid receives S02 first: the copy follows the list's
        // order, zone 01 before zone 02, and not the order of the clicks.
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
        // A marked row gets a light cyan background; an unmarked row has no background value at
        // all.
        QCOMPARE(painted.value<QBrush>().color(), QColor(128, 255, 255));
        QVERIFY(!unpainted.isValid());
        // Zone "XXX" is not listed; the header row shows the column titles.
        QVERIFY(!indexOf(QStringLiteral("X01"), 1).isValid());
        QCOMPARE(dialog->fgList()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("區域別"));
    }

    // The fold state and the count of a zone row, as the list shows them.
    QString zoneText(int viewRow) const
    {
        // Column 0 holds the fold arrow and the zone code, and column 1 holds marked stores over
        // the zone's stores. Zone 01 with S01 marked reads "▾ 01 1/2".
        const QAbstractItemModel *model = dialog->fgList()->model();
        return model->index(viewRow, 0).data().toString() + QLatin1Char(' ')
            + model->index(viewRow, 1).data().toString();
    }

    void zoneRowFoldsAndEnterOnItConfirms()
    {
        // A stale entry in the caller's grid, which the confirmed choice must replace rather than
        // extend.
        fgStore.appendRow(QStringLiteral("OLD"));
        bool foldedInView = false;
        QString openZone;
        QString foldedZone;
        QString name;
        const bool confirmed = choose([&] {
            // Column 2 of a store row holds the store's name.
            name = indexOf(QStringLiteral("S01"), 1).siblingAtColumn(2).data().toString();
            clickRow(indexOf(QStringLiteral("S01"), 1));
            openZone = zoneText(0);
            const QModelIndex zone = dialog->fgList()->model()->index(0, 0);
            // Clicking the zone row folds it: its stores are hidden and the arrow turns, while the
            // count stays the same.
            clickRow(zone);
            foldedInView = dialog->fgList()->isRowHidden(indexOf(QStringLiteral("S01"), 1).row());
            foldedZone = zoneText(0);
            // The zone row is current: Enter still confirms.
            QTest::keyClick(dialog->fgList(), Qt::Key_Return);
        });
        QCOMPARE(name, QStringLiteral("一店"));
        QCOMPARE(openZone, QStringLiteral("▾ 01 1/2"));
        QCOMPARE(foldedZone, QStringLiteral("▸ 01 1/2"));
        QVERIFY(foldedInView);
        QVERIFY(confirmed);
        QCOMPARE(chosen(), QStringList {QStringLiteral("S01")});
        QVERIFY(dialog->isHidden()); // hidden, kept for the next use
    }

    void okOnAZoneRowConfirmsToo()
    {
        const bool confirmed = choose([&] {
            clickRow(indexOf(QStringLiteral("T01"), 1));
            // Zone 01's row becomes current before OK, yet the marked T01 in zone 02 must still be
            // copied.
            clickRow(dialog->fgList()->model()->index(0, 0));
            QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
        });
        QVERIFY(confirmed);
        QCOMPARE(chosen(), QStringList {QStringLiteral("T01")});
    }

    // Reopened, the dialog shows the chosen stores marked and the box
    // ticked only when every store is chosen.
    void reopeningShowsTheChosenStoresAndTheBoxTellsTheTruth()
    {
        QVERIFY(choose([&] {
            // Space on the box marks every listed store, which means the three stores outside zone
            // XXX.
            QTest::keyClick(dialog->chkSelectStoreAll(), Qt::Key_Space);
            QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
        }));
        QCOMPARE(
            chosen(),
            (QStringList {QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("T01")}));

        bool tickedAtOpening = true;
        bool tickedAfterUnmarking = true;
        bool tickedAfterMarking = false;
        QVariant background;
        // Clicking S02 off and on again shows the box following the marks; a third click leaves
        // S02 unmarked for OK.
        QVERIFY(choose([&] {
            tickedAtOpening = dialog->chkSelectStoreAll()->isChecked();
            background = indexOf(QStringLiteral("S01"), 1).data(Qt::BackgroundRole);
            clickRow(indexOf(QStringLiteral("S02"), 1));
            tickedAfterUnmarking = dialog->chkSelectStoreAll()->isChecked();
            clickRow(indexOf(QStringLiteral("S02"), 1));
            tickedAfterMarking = dialog->chkSelectStoreAll()->isChecked();
            clickRow(indexOf(QStringLiteral("S02"), 1));
            QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
        }));
        QVERIFY(tickedAtOpening);
        QCOMPARE(background.value<QBrush>().color(), QColor(128, 255, 255));
        QVERIFY(!tickedAfterUnmarking);
        QVERIFY(tickedAfterMarking);
        QCOMPARE(chosen(), (QStringList {QStringLiteral("S01"), QStringLiteral("T01")}));

        QStringList painted;
        bool ticked = true;
        QVERIFY(choose([&] {
            ticked = dialog->chkSelectStoreAll()->isChecked();
            for (const char *id : {"S01", "S02", "T01"}) {
                if (indexOf(QLatin1String(id), 1).data(Qt::BackgroundRole).isValid())
                    painted << QLatin1String(id);
            }
            // Return sent to the dialog itself, not to the list, confirms as well.
            QTest::keyClick(dialog.get(), Qt::Key_Return);
        }));
        QVERIFY(!ticked);
        QCOMPARE(painted, (QStringList {QStringLiteral("S01"), QStringLiteral("T01")}));
        QCOMPARE(chosen(), (QStringList {QStringLiteral("S01"), QStringLiteral("T01")}));
    }

    void cancelAndEscapeKeepTheSelection_data()
    {
        QTest::addColumn<bool>("escape");
        // The cancel button's row; the Esc row below sends the key to the dialog instead.
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelAndEscapeKeepTheSelection()
    {
        QFETCH(bool, escape);
        QVERIFY(choose([&] {
            clickRow(indexOf(QStringLiteral("S02"), 1));
            QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
        }));
        // S01 is marked and S02 unmarked before the dialog is dismissed. The false result and the
        // unchanged grid show those changes are dropped, and no box is shown.
        QVERIFY(!choose([&] {
            clickRow(indexOf(QStringLiteral("S01"), 1));
            clickRow(indexOf(QStringLiteral("S02"), 1));
            if (escape)
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->cmdCancel(), Qt::LeftButton);
        }));
        QCOMPARE(chosen(), QStringList {QStringLiteral("S02")});
        QVERIFY(ui->boxes.empty());
    }

    // Space marks the current row, and the current row is framed in the
    // highlight colour, over the mark's light cyan.
    void currentRowIsFramedAndSpaceMarksIt()
    {
        QImage shown;
        QRect currentRow;
        QRect otherRow;
        QColor frame;
        QVERIFY(choose([&] {
            QTableView *view = dialog->fgList();
            clickRow(indexOf(QStringLiteral("S01"), 1));
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Space);
            const QModelIndex current = indexOf(QStringLiteral("S02"), 1);
            // Column 0's rectangle is joined in, so the frame is looked for across the whole row,
            // zone column included.
            currentRow = view->visualRect(current).united(
                view->visualRect(current.siblingAtColumn(0)));
            otherRow = view->visualRect(indexOf(QStringLiteral("S01"), 1));
            frame = view->palette().color(QPalette::Highlight);
            // Grabbed before Enter, while the current row is still on screen.
            shown = view->viewport()->grab().toImage();
            QTest::keyClick(view, Qt::Key_Enter);
        }));
        QCOMPARE(chosen(), (QStringList {QStringLiteral("S01"), QStringLiteral("S02")}));
        // Counts highlight-coloured pixels in the top four pixel rows of a rectangle. A single
        // full-width line would give exactly one per column.
        const auto framePixels = [&](const QRect &r) {
            int count = 0;
            for (int x = r.left(); x <= r.right(); ++x) {
                for (int y = r.top(); y <= r.top() + 3; ++y) {
                    // The grabbed image is in device pixels, so logical coordinates are scaled by
                    // its ratio: at ratio 2, x 10 reads pixel 20.
                    if (shown.pixelColor(x * shown.devicePixelRatio(), y * shown.devicePixelRatio())
                        == frame)
                        ++count;
                }
            }
            return count;
        };
        // More than the width rules out a lone stray line. The marked but not current S01 must
        // show none, so the mark itself is never drawn in the highlight colour.
        QVERIFY2(framePixels(currentRow) > currentRow.width(), "no frame round the current row");
        QCOMPARE(framePixels(otherRow), 0);
    }
};

QTEST_MAIN(StoreDialogTest)
#include "StoreDialogTest.moc"
