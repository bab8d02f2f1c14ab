/*
 * Builds a fixed-size splash window from a picture, a name label and a notice label stacked
 * vertically, all sized from the font height, and shows it already painted before the event loop
 * runs.
 */
#include "splash.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "app/aboutbox.h"
#include "app/appresources.h"

namespace App {

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    ensureResources();
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf4, 0xf8, 0xfd));
    pal.setColor(QPalette::WindowText, QColor(0x23, 0x3b, 0x5c));
    setPalette(pal);

    // Sizes follow the font: with a 13-pixel font the picture is 104 pixels square and the margins
    // are 26 pixels.
    const int side = fontMetrics().height() * 8;
    auto* image = new QLabel(this);  // Image
    image->setPixmap(QIcon(QStringLiteral(":/ornitrax/ornitrax.svg")).pixmap(side, side));
    image->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("Ornitrax"), this);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.4);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    auto* notice = new QLabel(QString::fromUtf8(kMakerNotice), this);
    notice->setAlignment(Qt::AlignCenter);
    notice->setAttribute(Qt::WA_TranslucentBackground);

    auto* layout = new QVBoxLayout(this);
    const int margin = fontMetrics().height() * 2;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(image);
    layout->addWidget(name);
    layout->addWidget(notice);
    // The fixed size is taken from the layout's size hint, so it must come after all three labels
    // are added.
    setFixedSize(sizeHint());
}

void TfrmSplash::showNow() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    repaint();
    // User input is held back so clicks cannot reach windows while only pending paint and show
    // events are handled.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace App
