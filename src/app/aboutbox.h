#pragma once
// TAboutBox: the About box: the product's name and picture, its version, the maker's
// notice, the operating-system line and the machine's memory.

#include <QDialog>

class QLabel;

namespace App {

inline constexpr char kMakerNotice[] = "Copyright \u00a9 Zavrik. All rights reserved.";

class TAboutBox : public QDialog {
public:
    // `version`: the four numbers of the program's version, "0.1.0.0".
    TAboutBox(const QString& version, QWidget* parent = nullptr);

    QString titleText() const;
    QString versionText() const;
    QString osText() const;
    QString memoryText() const;

private:
    QLabel* m_title;    // lbTitle
    QLabel* m_version;  // lbVersion
    QLabel* m_os;       // OS
    QLabel* m_memory;   // PhysMem
};

// "Memory Available to Linux: " and the kilobytes.
QString memoryLine(std::uint64_t bytes, QChar separator);

}  // namespace App
