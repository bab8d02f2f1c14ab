#include "tipform.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include "app/appresources.h"

namespace App {

TTipForm::TTipForm(QWidget* parent)
    : QDialog(parent),
      m_heading(new QLabel(this)),
      m_help(new QLabel(this)),
      m_text(new QLabel(this)),
      m_notShow(new QCheckBox(this)),
      m_ok(new QPushButton(this)),
      m_next(new QPushButton(this)),
      m_last(new QPushButton(this)),
      m_tutorial(new QPushButton(this)),
      m_tutorialLine(new QFrame(this)) {
    ensureResources();
    QFont headingFont = m_heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    QFont helpFont = m_help->font();
    helpFont.setBold(true);
    m_help->setFont(helpFont);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextFormat(Qt::PlainText);

    // The tip on an info-coloured panel, a bulb on its left.
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    panel->setPalette(pal);
    auto* bulb = new QLabel(panel);
    const int bulbSize = fontMetrics().height() * 3;
    bulb->setPixmap(QIcon(QStringLiteral(":/ornitrax/tip.svg")).pixmap(bulbSize, bulbSize));
    bulb->setAlignment(Qt::AlignTop);
    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(m_help);
    textColumn->addWidget(m_text, 1);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(bulb);
    panelLayout->addLayout(textColumn, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_next);
    buttons->addWidget(m_last);
    m_tutorialLine->setFrameShape(QFrame::HLine);
    m_tutorialLine->setFrameShadow(QFrame::Sunken);
    buttons->addWidget(m_tutorialLine);
    buttons->addWidget(m_tutorial);
    buttons->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(panel, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addLayout(body, 1);
    layout->addWidget(m_notShow);

    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_next, &QPushButton::clicked, this, [this] { showTip(m_current + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showTip(m_current - 1); });
    connect(m_tutorial, &QPushButton::clicked, this, [this] {
        if (m_tutorialHandler)
            m_tutorialHandler();
    });
    setTutorialHandler({});
    const int em = fontMetrics().averageCharWidth();
    panel->setMinimumSize(em * 48, fontMetrics().height() * 8);
}

void TTipForm::setHeading(const QString& text) {
    m_heading->setText(text);
}

void TTipForm::setHelpText(const QString& text) {
    m_help->setText(text);
}

void TTipForm::setNotShowAtStart(bool on) {
    m_notShow->setChecked(on);
}

bool TTipForm::notShowAtStart() const {
    return m_notShow->isChecked();
}

void TTipForm::setCaptions(const QString& ok, const QString& next, const QString& previous,
                           const QString& tutorial, const QString& dontShow) {
    m_ok->setText(ok);
    m_next->setText(next);
    m_last->setText(previous);
    m_tutorial->setText(tutorial);
    m_notShow->setText(dontShow);
}

void TTipForm::setTutorialHandler(std::function<void()> handler) {
    m_tutorialHandler = std::move(handler);
    const bool shown = static_cast<bool>(m_tutorialHandler);
    m_tutorial->setVisible(shown);
    m_tutorialLine->setVisible(shown);
}

void TTipForm::showTip(int index) {
    if (m_tips.isEmpty())
        return;
    const int count = static_cast<int>(m_tips.size());
    m_current = ((index % count) + count) % count;
    m_text->setText(m_tips[m_current]);
}

QString TTipForm::tipText() const {
    return m_text->text();
}

void TTipForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (m_tips.isEmpty())
        m_tips << QString();
    m_next->setEnabled(m_tips.size() > 1);
    showTip(static_cast<int>(QRandomGenerator::global()->bounded(m_tips.size())));
}

}  // namespace App
