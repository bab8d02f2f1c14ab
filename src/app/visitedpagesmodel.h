#pragma once
// VisitedPagesModel: the list of visited pages, one row per fetch, six columns ("URL",
// "Time", "E-Mails", "Level", "Bytes", "%") and the fetch status as the row's icon.
// The window's owner callbacks write it; a QTreeView shows it.
//
// Rows are named by handles (addRow's result) that stay valid while other rows are
// removed. A crawl changes rows hundreds of times a second, so changes are coalesced:
// new rows and changed cells reach the views at most every kFlushMs (flush() pushes them
// at once). Until then rowCount() does not include the new rows. A row costs a few
// hundred bytes.

#include <QAbstractTableModel>
#include <QIcon>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/runstatus.h"

namespace App {

class VisitedPagesModel : public QAbstractTableModel {
public:
    enum Column {
        UrlColumn,
        TimeColumn,
        EmailsColumn,
        LevelColumn,
        BytesColumn,
        PercentColumn,
        ColumnCount,
    };
    static constexpr int kFlushMs = 100;  // at most ten view updates a second

    explicit VisitedPagesModel(QObject* parent = nullptr);

    // A fetch starts: Time, E-Mails and % show "?", Bytes the match level.
    int addRow(const QString& entry, int level, int matchLevel);
    void showProgress(int handle, std::int64_t bytes, int percent);
    // The final figures; % shows "100". `failure` becomes the row's tool tip.
    void complete(int handle, Engine::FetchStatus status, int seconds, int emails,
                  std::int64_t bytes, const QString& failure = {});
    // A stopped fetch: "0" in Time, E-Mails and %.
    void markUnfinished(int handle);
    void removeRow(int handle);
    // Rows whose pages went back to the frontier: status 0, and 2 when includeFailed.
    void removeRequeued(bool includeFailed);
    void clear();
    // Pushes pending rows and changes to the views now.
    void flush();

    // The URL of a shown row; empty for an invalid row.
    QString urlAt(int row) const;
    Engine::FetchStatus statusAt(int row) const;
    // Rows held, shown or not yet.
    int totalRows() const { return static_cast<int>(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QString url;              // the frontier entry
        QString failure;          // why a failed fetch failed
        std::int64_t bytes = -1;  // -1: none received yet (Bytes shows the match level)
        int id = 0;               // handle; rows are kept in handle order
        int seconds = -1;         // -1: "?"
        int emails = -1;          // -1: "?"
        int level = 0;
        int matchLevel = 0;
        std::int8_t percent = -1;  // -1: "?"
        Engine::FetchStatus status = Engine::FetchStatus::Started;
    };

    int indexOf(int handle) const;  // -1 when gone
    void touched(int index);
    void scheduleFlush();
    void eraseRange(int first, int last);
    QString cellText(const Row& row, int column) const;

    std::vector<Row> m_rows;  // in handle order
    int m_nextId = 0;         // the next handle
    int m_shown = 0;          // rows the views know of
    int m_dirtyFirst = -1;    // changed shown rows not yet reported
    int m_dirtyLast = -1;
    QTimer m_flushTimer;           // coalesces updates
    std::array<QIcon, 4> m_icons;  // by fetch status
};

}  // namespace App
