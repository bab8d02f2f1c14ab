/*
 * Fills the About dialog from its generated form: the title in a doubled, bold font, the version
 * text, the maker's notice, the operating-system line, the memory line and a picture sized to the
 * font. The four getters return the labels' texts as set here, so a caller can check what the box
 * shows without reaching into the widgets.
 */
#include "aboutbox.h"

#include <QIcon>
#include <QLocale>
#include <QPushButton>

#include "app/appresources.h"
#include "app/systeminfo.h"
#include "ui_aboutbox.h"

namespace App {

QString memoryLine(std::uint64_t bytes, QChar separator) {
    // The bytes are cut to whole kilobytes by integer division before formatting: 1536000 bytes
    // gives 1500, and anything under 1024 gives 0.
    return QStringLiteral("Memory Available to Linux: ") + formatKilobytes(bytes / 1024, separator);
}

TAboutBox::TAboutBox(const QString& version, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TAboutBox>()) {
    // The icons must be registered before the picture below is loaded from the compiled-in
    // resources.
    ensureResources();
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("About %1").arg(QStringLiteral("Ornitrax")));
    m_ui->lbTitle->setText(QStringLiteral("Ornitrax"));
    QFont titleFont = m_ui->lbTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    titleFont.setBold(true);
    m_ui->lbTitle->setFont(titleFont);
    m_ui->lbVersion->setText(QStringLiteral("Version %1").arg(version));
    m_ui->lbNotice->setText(QString::fromUtf8(kMakerNotice));
    m_ui->OS->setText(currentOsLine());
    m_ui->PhysMem->setText(memoryLine(physicalMemoryBytes(), QLocale().groupSeparator().front()));
    // The picture's side follows the font at five text lines, so a 13-pixel font gives a 65-pixel
    // square.
    const int side = fontMetrics().height() * 5;
    m_ui->Image->setPixmap(QIcon(QStringLiteral(":/ornitrax/ornitrax.svg")).pixmap(side, side));
    m_ui->OKButton->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    // The lines keep their height; the space below them takes what the picture adds.
    for (QLabel* line : {m_ui->lbTitle, m_ui->lbVersion, m_ui->lbNotice, m_ui->OS, m_ui->PhysMem})
        line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

TAboutBox::~TAboutBox() = default;

QString TAboutBox::titleText() const {
    return m_ui->lbTitle->text();
}
QString TAboutBox::versionText() const {
    return m_ui->lbVersion->text();
}
QString TAboutBox::osText() const {
    return m_ui->OS->text();
}
QString TAboutBox::memoryText() const {
    return m_ui->PhysMem->text();
}

}  // namespace App
