/*
 * Sets up the tip dialog's widgets, then keeps an index into its own tip list: Next and Previous
 * step it with wrap-around, and the first show picks a random start.
 */
#include "tipform.h"

#include <QIcon>
#include <QRandomGenerator>

#include "app/appresources.h"
#include "ui_tipform.h"

namespace App {

TTipForm::TTipForm(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TTipForm>()) {
    ensureResources();
    m_ui->setupUi(this);
    // The heading is bold at 1.6 times the form's font size; the help label is only made bold.
    QFont headingFont = m_ui->TipCaption->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    headingFont.setBold(true);
    m_ui->TipCaption->setFont(headingFont);
    QFont helpFont = m_ui->TipHelp->font();
    helpFont.setBold(true);
    m_ui->TipHelp->setFont(helpFont);

    // The tip on an info-coloured panel, a bulb on its left.
    QPalette pal = m_ui->TipPanel->palette();
    // The panel takes the tooltip colours so it stands out from the rest of the dialog.
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    m_ui->TipPanel->setPalette(pal);
    const int bulbSize = fontMetrics().height() * 3;
    m_ui->Bulb->setPixmap(QIcon(QStringLiteral(":/ornitrax/tip.svg")).pixmap(bulbSize, bulbSize));
    // With a 13-pixel font and a 7-pixel average character, the panel is at least 336 x 104
    // pixels.
    m_ui->TipPanel->setMinimumSize(fontMetrics().averageCharWidth() * 48,
                                   fontMetrics().height() * 8);

    connect(m_ui->Next, &QPushButton::clicked, this, [this] { showTip(m_current + 1); });
    connect(m_ui->Last, &QPushButton::clicked, this, [this] { showTip(m_current - 1); });
    connect(m_ui->btTutorial, &QPushButton::clicked, this, [this] {
        if (m_tutorialHandler)
            m_tutorialHandler();
    });
    // Starts with no handler, so the tutorial button and its line stay hidden until one is set.
    setTutorialHandler({});
}

TTipForm::~TTipForm() = default;

void TTipForm::setHeading(const QString& text) {
    m_ui->TipCaption->setText(text);
}

void TTipForm::setHelpText(const QString& text) {
    m_ui->TipHelp->setText(text);
}

void TTipForm::setNotShowAtStart(bool on) {
    m_ui->NotShowAtStart->setChecked(on);
}

bool TTipForm::notShowAtStart() const {
    return m_ui->NotShowAtStart->isChecked();
}

void TTipForm::setCaptions(const QString& ok, const QString& next, const QString& previous,
                           const QString& tutorial, const QString& dontShow) {
    m_ui->Ok->setText(ok);
    m_ui->Next->setText(next);
    m_ui->Last->setText(previous);
    m_ui->btTutorial->setText(tutorial);
    m_ui->NotShowAtStart->setText(dontShow);
}

void TTipForm::setTutorialHandler(std::function<void()> handler) {
    m_tutorialHandler = std::move(handler);
    const bool shown = static_cast<bool>(m_tutorialHandler);
    m_ui->btTutorial->setVisible(shown);
    m_ui->TutorialLine->setVisible(shown);
}

void TTipForm::showTip(int index) {
    // With no tips, both the index and the shown text are left unchanged.
    if (m_tips.isEmpty())
        return;
    const int count = static_cast<int>(m_tips.size());
    // The double modulo maps any index into range: with 13 tips, -1 gives 12 and 13 gives 0.
    m_current = ((index % count) + count) % count;
    m_ui->TipText->setText(m_tips[m_current]);
}

QString TTipForm::tipText() const {
    return m_ui->TipText->text();
}

QPushButton* TTipForm::nextButton() const {
    return m_ui->Next;
}
QPushButton* TTipForm::previousButton() const {
    return m_ui->Last;
}
QPushButton* TTipForm::okButton() const {
    return m_ui->Ok;
}
QPushButton* TTipForm::tutorialButton() const {
    return m_ui->btTutorial;
}
QCheckBox* TTipForm::notShowCheckBox() const {
    return m_ui->NotShowAtStart;
}

void TTipForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show picks a tip; showing the dialog again keeps the one the user reached.
    if (m_started)
        return;
    m_started = true;
    // An empty list gets one empty tip, so the random bound is at least 1 and showTip has an entry
    // to show.
    if (m_tips.isEmpty())
        m_tips << QString();
    m_ui->Next->setEnabled(m_tips.size() > 1);
    showTip(static_cast<int>(QRandomGenerator::global()->bounded(m_tips.size())));
}

}  // namespace App
