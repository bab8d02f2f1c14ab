/*
 * Shows a fixed-size window while one URL is retrieved. showUrl names the URL, and showProgress
 * reports the bytes received and moves the bar once a length is known. Each showing clears both
 * labels and starts an endless animation that runs until a length arrives. The Cancel button and
 * Escape both lead to btCancelClick, which asks for confirmation and emits cancelConfirmed only on
 * a yes; the dialog does not close itself.
 */
#include "ui/tfrmprogressretrieving.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "ui/prompter.h"

namespace Dialogs {

namespace {
constexpr int kClientWidth = 291;
constexpr int kClientHeight = 143;
constexpr int kContentWidth = 272;
// (291 − 272) / 2 is 9 in integer arithmetic, so the content column starts 9 pixels in and is
// close to centred.
constexpr int kMargin = (kClientWidth - kContentWidth) / 2;
}  // namespace

TfrmProgressRetrieving::TfrmProgressRetrieving(Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_prompter(prompter),
      Animate1(new QProgressBar(this)),
      lbFilename(new QLabel(this)),
      lbPercent(new QLabel(this)),
      btCancel(new QPushButton(tr("Cancel"), this)) {
    setObjectName("TfrmProgressRetrieving");
    setWindowTitle(tr("Retrieving URL"));
    setFixedSize(kClientWidth, kClientHeight);
    Animate1->setObjectName("Animate1");
    Animate1->setGeometry(kMargin, 20, kContentWidth, 20);
    Animate1->setTextVisible(false);
    Animate1->setRange(0, 1);  // still until shown
    lbFilename->setObjectName("lbFilename");
    lbFilename->setGeometry(kMargin, 64, kContentWidth, 17);
    lbFilename->setTextFormat(Qt::PlainText);
    lbPercent->setObjectName("lbPercent");
    lbPercent->setGeometry(kMargin, 84, kContentWidth, 17);
    lbPercent->setTextFormat(Qt::PlainText);
    btCancel->setObjectName("btCancel");
    // (291 − 75) / 2 = 108 centres the 75-pixel button horizontally.
    btCancel->setGeometry((kClientWidth - 75) / 2, 108, 75, 25);
    connect(btCancel, &QPushButton::clicked, this, &TfrmProgressRetrieving::btCancelClick);
    // This centres the window on the primary screen's usable area. With no screen, the window
    // stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmProgressRetrieving::showUrl(const QString& url) {
    // The label keeps its width: a long URL is cut at the right end, not wrapped.
    const QString text = tr("Retrieving %1").arg(url);
    lbFilename->setText(lbFilename->fontMetrics().elidedText(text, Qt::ElideRight, kContentWidth));
    // The tooltip keeps the full, uncut text for when the label shows it elided.
    lbFilename->setToolTip(text);
}

void TfrmProgressRetrieving::showProgress(qint64 bytesDone, qint64 length) {
    lbPercent->setText(tr("%1 bytes done").arg(bytesDone));
    if (length > 0) {
        // QProgressBar counts in int: scale large lengths to per mille.
        Animate1->setRange(0, 1000);
        // For example, 3,000,000 of 12,000,000 bytes gives 250, a quarter of the bar. The clamp
        // holds the bar at full when more bytes arrive than announced. A length of 0 or less
        // leaves the bar unchanged.
        Animate1->setValue(int(qMin<qint64>(1000, bytesDone * 1000 / length)));
    }
    // repaint paints at once instead of queuing a paint event, so the count updates even while the
    // event loop is busy.
    lbPercent->repaint();
}

void TfrmProgressRetrieving::showEvent(QShowEvent* event) {
    lbFilename->clear();
    lbPercent->clear();
    Animate1->setRange(0, 0);  // moving until a length is announced
    QDialog::showEvent(event);
}

void TfrmProgressRetrieving::reject() {
    // QDialog::reject is never called, so Escape does not close the window; it only asks for
    // confirmation.
    btCancelClick();
}

void TfrmProgressRetrieving::btCancelClick() {
    if (m_prompter.confirm(this, tr("Do you really want to cancel?")))
        emit cancelConfirmed();
}

}  // namespace Dialogs
