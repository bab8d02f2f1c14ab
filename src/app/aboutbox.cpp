#include "aboutbox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/appresources.h"
#include "app/systeminfo.h"

namespace App {

QString memoryLine(std::uint64_t bytes, QChar separator) {
    return QStringLiteral("Memory Available to Linux: ") + formatKilobytes(bytes / 1024, separator);
}

TAboutBox::TAboutBox(const QString& version, QWidget* parent)
    : QDialog(parent),
      m_title(new QLabel(QStringLiteral("Ornitrax"), this)),
      m_version(new QLabel(QStringLiteral("Version %1").arg(version), this)),
      m_os(new QLabel(currentOsLine(), this)),
      m_memory(
          new QLabel(memoryLine(physicalMemoryBytes(), QLocale().groupSeparator().front()), this)) {
    ensureResources();
    setWindowTitle(QStringLiteral("About %1").arg(QStringLiteral("Ornitrax")));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    auto* image = new QLabel(this);
    const int side = fontMetrics().height() * 5;
    image->setPixmap(QIcon(QStringLiteral(":/ornitrax/ornitrax.svg")).pixmap(side, side));
    image->setAlignment(Qt::AlignTop);
    auto* notice = new QLabel(QString::fromUtf8(kMakerNotice), this);

    auto* text = new QVBoxLayout;
    text->addWidget(m_title);
    text->addWidget(m_version);
    text->addWidget(notice);
    text->addSpacing(fontMetrics().height());
    text->addWidget(m_os);
    text->addWidget(m_memory);
    text->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(image);
    top->addSpacing(fontMetrics().averageCharWidth() * 2);
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);  // OKButton
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

QString TAboutBox::titleText() const {
    return m_title->text();
}
QString TAboutBox::versionText() const {
    return m_version->text();
}
QString TAboutBox::osText() const {
    return m_os->text();
}
QString TAboutBox::memoryText() const {
    return m_memory->text();
}

}  // namespace App
