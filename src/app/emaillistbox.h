#pragma once
// EmailListBox: the list of the most recent e-mail addresses beside the visited pages.
// At most kMaxEntries lines; a new address goes to the bottom and pushes the top one out;
// an address already listed is not added again.

#include <QListWidget>
#include <string>
#include <vector>

namespace App {

class EmailListBox : public QListWidget {
public:
    static constexpr int kMaxEntries = 100;

    explicit EmailListBox(QWidget* parent = nullptr);

    // An address as the engine gives it (Windows-1252).
    void addAddress(const std::string& address);
    // Replaces the list with the given addresses (the last ones of a job).
    void fill(const std::vector<std::string>& addresses);
    QStringList addresses() const;
};

}  // namespace App
