/*
 * Keeps every fetch row in m_rows in handle order, but tells the views only about the first
 * m_shown of them. Writers change rows and widen a dirty range. A single-shot timer then runs
 * flush(), which reports the dirty range as one dataChanged and appends the unseen rows as one
 * insertion. Removals that touch shown rows flush first, so signalled row numbers always match the
 * vector, and then report the removal themselves.
 */
#include "visitedpagesmodel.h"

#include <algorithm>
#include "app/appresources.h"

namespace App {
namespace {

const char* const kHeaders[] = {"URL", "Time", "E-Mails", "Level", "Bytes", "%"};

// A negative value means "not known yet", as the -1 defaults of seconds, emails and percent do.
QString numberOrQuestion(std::int64_t value) {
    return value < 0 ? QStringLiteral("?") : QString::number(value);
}

}  // namespace

VisitedPagesModel::VisitedPagesModel(QObject* parent) : QAbstractTableModel(parent) {
    ensureResources();
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &VisitedPagesModel::flush);
    m_icons = {QIcon(QStringLiteral(":/ornitrax/row-fetching.svg")),
               QIcon(QStringLiteral(":/ornitrax/row-done.svg")),
               QIcon(QStringLiteral(":/ornitrax/row-failed.svg")),
               QIcon(QStringLiteral(":/ornitrax/row-unmatched.svg"))};
}

int VisitedPagesModel::addRow(const QString& entry, int level, int matchLevel) {
    Row row;
    row.url = entry;
    // Handles only grow, so m_rows stays sorted by id, which is what the binary search in indexOf
    // needs.
    row.id = m_nextId++;
    row.level = level;
    row.matchLevel = matchLevel;
    m_rows.push_back(std::move(row));
    // The new row is not reported here; the next flush inserts it together with any others added
    // in the meantime.
    scheduleFlush();
    return m_rows.back().id;
}

void VisitedPagesModel::showProgress(int handle, std::int64_t bytes, int percent) {
    // A removed handle, or one from before clear() (m_nextId is never reset), finds no row, and
    // the update is dropped.
    const int i = indexOf(handle);
    if (i < 0)
        return;
    m_rows[i].bytes = bytes;
    // The clamp keeps the value inside int8_t: 250 becomes 100, and -5 becomes -1, which shows
    // "?".
    m_rows[i].percent = static_cast<std::int8_t>(std::clamp(percent, -1, 100));
    touched(i);
}

void VisitedPagesModel::complete(int handle, Engine::FetchStatus status, int seconds, int emails,
                                 std::int64_t bytes, const QString& failure) {
    const int i = indexOf(handle);
    if (i < 0)
        return;
    Row& r = m_rows[i];
    r.status = status;
    r.seconds = seconds;
    r.emails = emails;
    r.bytes = bytes;
    r.percent = 100;
    r.failure = failure;
    touched(i);
}

void VisitedPagesModel::markUnfinished(int handle) {
    const int i = indexOf(handle);
    if (i < 0)
        return;
    m_rows[i].seconds = 0;
    m_rows[i].emails = 0;
    m_rows[i].percent = 0;
    touched(i);
}

void VisitedPagesModel::removeRow(int handle) {
    const int i = indexOf(handle);
    if (i >= 0)
        eraseRange(i, i);
}

void VisitedPagesModel::removeRequeued(bool includeFailed) {
    // After this every row is shown, so each eraseRange below reports its removal to the views.
    flush();
    auto requeued = [includeFailed](const Row& r) {
        return r.status == Engine::FetchStatus::Started ||
               (includeFailed && r.status == Engine::FetchStatus::Failed);
    };
    // Backwards, in runs, so each removal moves the fewest rows.
    for (int last = totalRows() - 1; last >= 0;) {
        if (!requeued(m_rows[last])) {
            --last;
            continue;
        }
        // Extends the run upwards while the row above is requeued too; with Started, Done,
        // Started, Started in rows 0 to 3, rows 2 to 3 go first, then row 0.
        int first = last;
        while (first > 0 && requeued(m_rows[first - 1]))
            --first;
        eraseRange(first, last);
        last = first - 1;
    }
}

void VisitedPagesModel::clear() {
    // A pending flush would name rows that the reset removes, so it is dropped.
    m_flushTimer.stop();
    beginResetModel();
    // m_nextId is kept, so handles issued before the clear never match a new row.
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_shown = 0;
    m_dirtyFirst = m_dirtyLast = -1;
    endResetModel();
}

void VisitedPagesModel::flush() {
    m_flushTimer.stop();
    if (m_dirtyFirst >= 0) {
        // The range is reset before emitting, so a slot that changes rows during dataChanged
        // starts a fresh range.
        const int first = m_dirtyFirst, last = m_dirtyLast;
        m_dirtyFirst = m_dirtyLast = -1;
        // One signal covers the whole span across all columns: changes in rows 3 and 40 refresh
        // rows 3 to 40.
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
    }
    if (m_shown < totalRows()) {
        beginInsertRows({}, m_shown, totalRows() - 1);
        m_shown = totalRows();
        endInsertRows();
    }
}

QString VisitedPagesModel::urlAt(int row) const {
    // Only shown rows count, so a row added but not yet flushed gives an empty string.
    return row >= 0 && row < m_shown ? m_rows[row].url : QString();
}

Engine::FetchStatus VisitedPagesModel::statusAt(int row) const {
    return row >= 0 && row < totalRows() ? m_rows[row].status : Engine::FetchStatus::Started;
}

int VisitedPagesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shown;
}

int VisitedPagesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VisitedPagesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return cellText(row, index.column());
        case Qt::DecorationRole:
            if (index.column() == UrlColumn)
                return m_icons[std::clamp(static_cast<int>(row.status), 0, 3)];
            return {};
        case Qt::TextAlignmentRole:
            return index.column() == UrlColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                               : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            return row.failure.isEmpty() ? row.url : row.url + QLatin1Char('\n') + row.failure;
        default:
            return {};
    }
}

QVariant VisitedPagesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return section == UrlColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QString VisitedPagesModel::cellText(const Row& row, int column) const {
    switch (column) {
        case UrlColumn:
            return row.url;
        case TimeColumn:
            return numberOrQuestion(row.seconds);
        case EmailsColumn:
            return numberOrQuestion(row.emails);
        case LevelColumn:
            return QString::number(row.level);
        case BytesColumn:
            // Until the first bytes arrive, bytes is -1 and the column shows the match level
            // instead.
            return QString::number(row.bytes < 0 ? row.matchLevel : row.bytes);
        case PercentColumn:
            return numberOrQuestion(row.percent);
        default:
            return {};
    }
}

// Handles grow with each row and removals keep the order, so a binary search finds them.
int VisitedPagesModel::indexOf(int handle) const {
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), handle,
                               [](const Row& r, int id) { return r.id < id; });
    return it != m_rows.end() && it->id == handle ? static_cast<int>(it - m_rows.begin()) : -1;
}

void VisitedPagesModel::touched(int index) {
    if (index >= m_shown)
        return;  // the insertion will show it as it is
    // The dirty range grows to include index: with 5 to 8 pending, touched(2) makes it 2 to 8.
    m_dirtyFirst = m_dirtyFirst < 0 ? index : std::min(m_dirtyFirst, index);
    m_dirtyLast = std::max(m_dirtyLast, index);
    scheduleFlush();
}

void VisitedPagesModel::scheduleFlush() {
    // A running timer is left alone, so views update at most every kFlushMs after the first
    // change, and later changes do not postpone that update.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void VisitedPagesModel::eraseRange(int first, int last) {
    if (first >= m_shown) {  // the views never saw these rows
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        return;
    }
    // Reported changes must name rows that still exist: push everything pending first.
    flush();
    beginRemoveRows({}, first, last);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    m_shown = totalRows();
    endRemoveRows();
}

}  // namespace App
