/*
 * Builds the getting-started dialog: three radio choices, a sorted list of scripts under the
 * script choice, a find-script button, a don't-show-again box, and OK and Cancel. The list is
 * filled once from the registry's scripts directory, or from samplesDir when that is empty. It is
 * enabled only when scripts can run and some exist. Selecting a script checks the script choice;
 * checking that choice selects the first script if none is selected, and unchecking it clears the
 * list's selection. Accepting, by OK or by the find button, stores the show-at-start-up flag
 * before closing, and choice and scriptFile read the widgets afterwards.
 */
#include "ui/tformgetstarted.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

#include "platform/windows1252.h"
#include "store/treg.h"
#include "ui/prompter.h"
#include "ui/scriptlist.h"

namespace Dialogs {

TFormGetStarted::TFormGetStarted(Store::TReg& reg, Prompter& prompter, bool scriptsRunnable,
                                 QWidget* parent, QString samplesDir)
    : QDialog(parent), m_reg(reg), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Getting Started"));
    auto* question = new QLabel(QStringLiteral("What do you want to do?"), this);
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    rbNothing = new QRadioButton(
        QStringLiteral("&Just start Ornitrax to perform a new search from scratch!"), this);
    rbWizard = new QRadioButton(
        QStringLiteral("&Start the Search Wizard that will guide you to create a targeted "
                       "search!"),
        this);
    rdScript = new QRadioButton(QStringLiteral("&Run an existent search script!"), this);
    Scripts = new QListWidget(this);
    m_findButton = new QPushButton(QStringLiteral("&Find Script..."), this);
    chDontShowAgain = new QCheckBox(QStringLiteral("&Don't show this dialog box again"), this);
    rbNothing->setObjectName(QStringLiteral("rbNothing"));
    rbWizard->setObjectName(QStringLiteral("rbWizard"));
    rdScript->setObjectName(QStringLiteral("rdScript"));
    Scripts->setObjectName(QStringLiteral("Scripts"));
    Scripts->setSortingEnabled(true);
    Scripts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_findButton->setObjectName(QStringLiteral("btFindScript"));
    m_findButton->setAutoDefault(false);
    chDontShowAgain->setObjectName(QStringLiteral("chDontShowAgain"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    // OK is the default, so Enter accepts with the current choice.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    // accepted goes to the overridden accept, which stores the flag first; reject closes without
    // storing.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormGetStarted::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormGetStarted::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(rbNothing);
    layout->addWidget(rbWizard);
    layout->addWidget(rdScript);
    auto* scripts = new QGridLayout;
    scripts->setContentsMargins(20, 0, 0, 0);
    scripts->addWidget(Scripts, 0, 0, 2, 1);
    scripts->addWidget(m_findButton, 0, 1);
    scripts->setRowStretch(1, 1);
    layout->addLayout(scripts, 1);
    layout->addWidget(chDontShowAgain);
    layout->addWidget(buttons);

    // Starting from scratch is preselected, so OK alone chooses Nothing.
    rbNothing->setChecked(true);
    // The box shows the inverse of the stored show flag.
    chDontShowAgain->setChecked(!m_reg.riShowGettingStartedDialog.asBoolean());
    // Filled before the signals below are connected, so loading the list cannot check the script
    // choice.
    listScripts(scriptsRunnable, samplesDir);

    connect(rdScript, &QRadioButton::toggled, this, &TFormGetStarted::scriptChoiceToggled);
    connect(Scripts, &QListWidget::itemSelectionChanged, this, [this] {
        if (!Scripts->selectedItems().isEmpty())
            rdScript->setChecked(true);
    });
    connect(m_findButton, &QPushButton::clicked, this, &TFormGetStarted::findScript);
}

void TFormGetStarted::listScripts(bool scriptsRunnable, const QString& samplesDir) {
    // Kept in m_scriptsDir so that scriptFile later resolves names in the same directory that was
    // listed.
    m_scriptsDir = Platform::fromWindows1252(m_reg.riScriptsDirectory.Text());
    if (m_scriptsDir.isEmpty())
        m_scriptsDir = samplesDir;
    const QStringList names = scriptNames(m_scriptsDir);
    Scripts->addItems(names);
    // Disabled both when scripts cannot run and when there are none. The tooltip explains which
    // reason applies, and the first one takes precedence.
    const bool available = scriptsRunnable && !names.isEmpty();
    rdScript->setEnabled(available);
    Scripts->setEnabled(available);
    if (!scriptsRunnable) {
        const QString why = QStringLiteral("This version cannot run search scripts yet.");
        rdScript->setToolTip(why);
        Scripts->setToolTip(why);
    } else if (names.isEmpty()) {
        // Only the radio button gets this tooltip, since the list is empty.
        rdScript->setToolTip(QStringLiteral("There are no scripts in the scripts directory."));
    }
}

void TFormGetStarted::scriptChoiceToggled(bool checked) {
    // Leaving the script choice clears both the selection and the current row, so choice no longer
    // reports a script.
    if (!checked) {
        Scripts->clearSelection();
        Scripts->setCurrentRow(-1);
        return;
    }
    // Checking the choice with nothing selected picks the first script in sorted order.
    if (Scripts->selectedItems().isEmpty() && Scripts->count() > 0)
        Scripts->setCurrentRow(0);
}

GetStartedChoice TFormGetStarted::choice() const {
    // The find button takes precedence over any radio choice.
    if (m_findScript)
        return GetStartedChoice::FindScript;
    if (rbWizard->isChecked())
        return GetStartedChoice::Wizard;
    // The script choice without a selected script falls back to Nothing.
    if (rdScript->isChecked() && !Scripts->selectedItems().isEmpty())
        return GetStartedChoice::Script;
    return GetStartedChoice::Nothing;
}

QString TFormGetStarted::scriptFile() const {
    const QList<QListWidgetItem*> selected = Scripts->selectedItems();
    if (selected.isEmpty())
        return {};
    // The selected name is resolved in the same directory that was listed.
    return Dialogs::scriptFile(m_scriptsDir, selected.first()->text());
}

void TFormGetStarted::findScript() {
    // Set before accept, so choice reports FindScript and the flag is still stored.
    m_findScript = true;
    accept();
}

void TFormGetStarted::accept() {
    storeShowAtStartUp();
    QDialog::accept();
}

void TFormGetStarted::storeShowAtStartUp() {
    const bool show = !chDontShowAgain->isChecked();
    // Nothing is written when the flag is unchanged, so an unchanged dialog never applies the
    // store.
    if (m_reg.riShowGettingStartedDialog.asBoolean() == show)
        return;
    m_reg.riShowGettingStartedDialog.setAsBoolean(show);
    try {
        // A failed apply is shown in an error box. The dialog still closes, and the in-memory flag
        // keeps its new value.
        m_reg.apply();
    } catch (const std::exception& e) {
        m_prompter.error(this, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace Dialogs
