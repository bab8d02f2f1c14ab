#pragma once
// EmailListBox: the list of the most recent e-mail addresses beside the visited pages.
// At most kMaxEntries lines; a new address goes to the bottom and pushes the top one out;
// an address already listed is not added again.
//
// During a search addresses arrive faster than anyone reads them and every change would
// repaint the list, so with coalescing on they are collected and shown at most every
// kFlushMs; turning coalescing off shows the rest at once.

#include <QListWidget>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <string>
#include <vector>

namespace App {

class EmailListBox : public QListWidget {
public:
    static constexpr int kMaxEntries = 100;
    static constexpr int kFlushMs = 100;

    explicit EmailListBox(QWidget* parent = nullptr);

    // An address as the engine gives it (Windows-1252).
    void addAddress(const std::string& address);
    // Replaces the list with the given addresses (the last ones of a job).
    void fill(const std::vector<std::string>& addresses);
    void clearAddresses();
    void setCoalescing(bool on);
    // The addresses listed, pending ones included.
    QStringList addresses() const;

private:
    void showPending();

    QStringList m_pending;  // collected, not yet listed
    QSet<QString> m_known;  // listed or pending, for the duplicate check
    QTimer m_flushTimer;    // shows the pending ones
    bool m_coalescing = false;
};

}  // namespace App
