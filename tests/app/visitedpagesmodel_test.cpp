// The list of visited pages: cells through a fetch's life, stable handles, coalescing.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/visitedpagesmodel.h"

namespace {

using App::VisitedPagesModel;
using Engine::FetchStatus;

// Collects every column of one row as display text, from 0 to ColumnCount-1, so a whole row can be
// checked against one expected list.
QStringList rowText(const VisitedPagesModel& m, int row) {
    QStringList out;
    for (int c = 0; c < VisitedPagesModel::ColumnCount; ++c)
        out << m.data(m.index(row, c), Qt::DisplayRole).toString();
    return out;
}

// Follows one row through its fetch. Cells not yet reported show "?". A Done completion fills both
// count columns, puts the final byte count in column 4 and sets "%" to 100.
TEST(VisitedPagesModel, CellsThroughAFetch) {
    VisitedPagesModel m;
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("URL"));
    EXPECT_EQ(m.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("%"));
    // addRow returns a handle that later calls use. Each read is preceded by flush, because
    // changes are held back until then (see the coalescing test below).
    const int h = m.addRow(QStringLiteral("http://h/"), 2, 1);
    m.flush();
    EXPECT_EQ(rowText(m, 0), QStringList({"http://h/", "?", "?", "2", "1", "?"}));
    // showProgress(h, 512, 40) shows 512 in column 4 and 40 under "%". The other cells keep what
    // addRow gave them.
    m.showProgress(h, 512, 40);
    m.flush();
    EXPECT_EQ(rowText(m, 0), QStringList({"http://h/", "?", "?", "2", "512", "40"}));
    m.complete(h, FetchStatus::Done, 3, 4, 1024);
    m.flush();
    EXPECT_EQ(rowText(m, 0), QStringList({"http://h/", "3", "4", "2", "1024", "100"}));
    EXPECT_EQ(m.statusAt(0), FetchStatus::Done);
    const int stopped = m.addRow(QStringLiteral("http://h/s"), 2, 0);
    // A row marked unfinished before any report shows 0 where the first row showed "?". The 0
    // passed to addRow shows unchanged in column 4.
    m.markUnfinished(stopped);
    m.flush();
    EXPECT_EQ(rowText(m, 1), QStringList({"http://h/s", "0", "0", "2", "0", "0"}));
}

// Handles are not row numbers. After a row above is removed, the later rows are still reached
// through the handles addRow returned.
TEST(VisitedPagesModel, HandlesSurviveRemovals) {
    VisitedPagesModel m;
    const int a = m.addRow(QStringLiteral("a"), 1, 0);
    const int b = m.addRow(QStringLiteral("b"), 1, 0);
    const int c = m.addRow(QStringLiteral("c"), 1, 0);
    m.flush();
    // Removing a moves b to row 0 and c to row 1. The complete(c, ...) call still finds c by its
    // handle.
    m.removeRow(a);
    m.complete(c, FetchStatus::Failed, 1, 0, 0, QStringLiteral("404 Not Found"));
    m.flush();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.urlAt(0), QStringLiteral("b"));
    EXPECT_EQ(m.statusAt(1), FetchStatus::Failed);
    // The reason text given to a failed completion is carried in the URL cell's tooltip.
    EXPECT_TRUE(m.data(m.index(1, 0), Qt::ToolTipRole).toString().contains("404 Not Found"));
    m.removeRow(a);  // gone already: nothing happens
    // The earlier repeated removal left b's handle working: its progress still lands on row 0.
    m.showProgress(b, 10, 5);
    m.flush();
    EXPECT_EQ(rowText(m, 0)[4], QStringLiteral("10"));
}

// Started rows are always removed, and failed rows only when includeFailed is true. Done and
// unmatched rows always stay, in their original order.
TEST(VisitedPagesModel, RemoveRequeuedByStatus) {
    struct Case {
        bool includeFailed;
        QStringList left;
    } cases[] = {{false, {"done", "failed", "unmatched"}}, {true, {"done", "unmatched"}}};
    for (const Case& c : cases) {
        VisitedPagesModel m;
        m.addRow(QStringLiteral("started1"), 1, 0);
        m.complete(m.addRow(QStringLiteral("done"), 1, 0), FetchStatus::Done, 0, 0, 1);
        m.complete(m.addRow(QStringLiteral("failed"), 1, 0), FetchStatus::Failed, 0, 0, 0);
        m.addRow(QStringLiteral("started2"), 1, 0);
        m.complete(m.addRow(QStringLiteral("unmatched"), 1, 0), FetchStatus::Unmatched, 0, 0, 1);
        m.addRow(QStringLiteral("started3"), 1, 0);
        // No flush comes before this, yet rowCount already shows the result and equals totalRows,
        // so no added row is left waiting.
        m.removeRequeued(c.includeFailed);
        QStringList left;
        for (int r = 0; r < m.rowCount(); ++r)
            left << m.urlAt(r);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(m.totalRows(), m.rowCount());
    }
}

// 500 adds, each followed by a progress update, show no rows until flush. The flush then emits a
// single rowsInserted, and 500 completions give a single dataChanged.
TEST(VisitedPagesModel, UpdatesAreCoalescedUntilFlush) {
    VisitedPagesModel m;
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    for (int i = 0; i < 500; ++i) {
        const int h = m.addRow(QStringLiteral("u%1").arg(i), 1, 0);
        m.showProgress(h, i, 50);
    }
    EXPECT_EQ(m.rowCount(), 0);
    m.flush();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(m.rowCount(), 500);
    for (int h = 0; h < 500; ++h)
        m.complete(h, FetchStatus::Done, 0, 0, 1);
    m.flush();
    EXPECT_EQ(changed.count(), 1);
    // The timer does the same without a call.
    m.addRow(QStringLiteral("late"), 1, 0);
    // QSignalSpy::wait runs the event loop for up to 5000 ms, so the model's own timer must
    // publish the late row within that time.
    EXPECT_TRUE(inserted.wait(5000));
    EXPECT_EQ(m.rowCount(), 501);
}

}  // namespace
