#pragma once
// TAboutBox: the About box (aboutbox.ui): the product's name and picture, its version,
// the maker's notice, the operating-system line and the machine's memory.

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class TAboutBox;
}

namespace App {

inline constexpr char kMakerNotice[] = "Copyright \u00a9 Zavrik. All rights reserved.";

class TAboutBox : public QDialog {
public:
    // `version`: the four numbers of the program's version, "0.1.0.0".
    explicit TAboutBox(const QString& version, QWidget* parent = nullptr);
    ~TAboutBox() override;

    QString titleText() const;
    QString versionText() const;
    QString osText() const;
    QString memoryText() const;

private:
    std::unique_ptr<Ui::TAboutBox> m_ui;  // lbTitle, lbVersion, OS, PhysMem, ...
};

// "Memory Available to Linux: " and the kilobytes.
QString memoryLine(std::uint64_t bytes, QChar separator);

}  // namespace App
