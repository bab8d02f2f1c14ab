/*
 * A dialog with a percentage bar that shows itself on the first report below 100 and hides on 100
 * or more.
 */
#include "progresswindow.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace App {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_bar(new QProgressBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    m_bar->setRange(0, 100);
    setMinimumWidth(fontMetrics().averageCharWidth() * 45);
}

void ProgressWindow::report(const QString& caption, int percent) {
    if (percent >= 100) {
        hide();
        return;
    }
    setWindowTitle(caption);
    // Negative percentages are clamped to 0, the bottom of the bar's 0..100 range.
    m_bar->setValue(std::max(percent, 0));
    if (!isVisible())
        show();
    repaint();
}

}  // namespace App
