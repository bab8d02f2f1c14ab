#include "ui/tformwizard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

#include "platform/windows1252.h"
#include "store/listfiles.h"
#include "store/treg.h"
#include "text/descendantparser.h"
#include "ui/prompter.h"

namespace Dialogs {

TFormWizard::TFormWizard(DialogContext context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setWindowTitle(QStringLiteral("Search Wizard"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    for (QWidget* page :
         {buildWelcomePage(), buildUrlPage(), buildDepthPage(), buildForeignPage(), buildFixPage(),
          buildDiscardPage(), buildExpressionPage(), buildFinishPage()}) {
        m_pages->addWidget(page);
    }

    m_back = new QPushButton(QStringLiteral("< &Back"), this);
    m_next = new QPushButton(QStringLiteral("Ne&xt >"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_back->setObjectName(QStringLiteral("btBack"));
    m_next->setObjectName(QStringLiteral("btNext"));
    m_cancel->setObjectName(QStringLiteral("btCancel"));
    m_back->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_next->setDefault(true);
    connect(m_back, &QPushButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(m_next, &QPushButton::clicked, this, &TFormWizard::nextClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TFormWizard::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // Room for the explanations to read as paragraphs; grows with the font.
    setMinimumWidth(fontMetrics().averageCharWidth() * 90);
    connectRules();
    setDefaults();
    goToPage(0);
}

TFormWizard::~TFormWizard() = default;

QString TFormWizard::startUrl() const {
    return edURL->text();
}

int TFormWizard::currentPage() const {
    return m_pages->currentIndex();
}

bool TFormWizard::isAcceptableUrl(const QString& url) {
    for (QLatin1String prefix : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (url.startsWith(prefix, Qt::CaseInsensitive) && url.size() > prefix.size())
            return true;
    }
    return false;
}

void TFormWizard::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        setDefaults();
        goToPage(0);
    }
    QDialog::showEvent(event);
}

void TFormWizard::setDefaults() {
    m_startNow = false;
    edURL->setText(QStringLiteral("http://"));
    rbLevelsNoLimits->setChecked(true);
    edLevels->setValue(2);
    rbForeignNo->setChecked(true);
    cbForeignRestrict->setChecked(true);
    edForeignLevels->setValue(1);
    rbSmartFixYes->setChecked(true);
    rbDiscardInvalidYes->setChecked(true);
    for (QCheckBox* box : {cbExcludeEdu, cbExcludeMil, cbExcludeGov, cbExcludeNet, cbExcludeOrg})
        box->setChecked(true);
    rbBogusDiscard->setChecked(true);
    rbExpressionNo->setChecked(true);
    edExpression->clear();
    cbRun->setChecked(true);
    applyEnabling();
}

void TFormWizard::applyEnabling() {
    edLevels->setEnabled(rdLevelsN->isChecked());
    const bool foreign = rbForeignYes->isChecked();
    cbForeignRestrict->setEnabled(foreign);
    edForeignLevels->setEnabled(foreign);
    edExpression->setEnabled(rbExpressionYes->isChecked());
}

void TFormWizard::goToPage(int page) {
    if (page < 0 || page >= kWizardPageCount)
        return;
    m_pages->setCurrentIndex(page);
    updateButtons();
    if (page == static_cast<int>(WizardPage::Url))
        edURL->setFocus();
    else
        m_next->setFocus();
}

void TFormWizard::updateButtons() {
    const int page = currentPage();
    m_back->setEnabled(page > 0);
    const bool last = page == kWizardPageCount - 1;
    m_next->setText(last ? QStringLiteral("&Finish!") : QStringLiteral("Ne&xt >"));
    m_next->setEnabled(page != static_cast<int>(WizardPage::Url) || isAcceptableUrl(edURL->text()));
}

void TFormWizard::nextClicked() {
    if (!m_next->isEnabled())
        return;  // Enter in the URL field presses the default button even when disabled
    if (currentPage() < kWizardPageCount - 1) {
        goToPage(currentPage() + 1);
        return;
    }
    if (finish()) {
        m_startNow = cbRun->isChecked();
        QDialog::accept();
    }
}

void TFormWizard::reject() {
    if (m_context.prompter.confirm(
            this, QStringLiteral("Do you really want to leave the Search Wizard?")))
        QDialog::reject();
}

Store::StringList TFormWizard::excludeList() const {
    const std::pair<QCheckBox*, const char*> domains[] = {
        {cbExcludeEdu, "*.edu"}, {cbExcludeGov, "*.gov"}, {cbExcludeOrg, "*.org"},
        {cbExcludeMil, "*.mil"}, {cbExcludeNet, "*.net"},
    };
    Store::StringList list;
    for (const auto& [box, pattern] : domains) {
        if (box->isChecked())
            list.emplace_back(pattern);
    }
    if (rbBogusDiscard->isChecked())
        list.emplace_back("*spam*");
    return list;
}

Store::StringList TFormWizard::segmentList() const {
    if (rbBogusRemove->isChecked())
        return {"*spam*"};
    return {};
}

bool TFormWizard::finish() {
    const Store::StringList exclude = excludeList();
    const Store::StringList segments = segmentList();
    if (!saveLists(exclude, segments))
        return false;
    m_context.lists.exclude = exclude;
    m_context.lists.segments = segments;
    writeSettings();
    m_context.parser.Compile(m_context.reg.riExpression.Text());  // the text is not checked
    try {
        m_context.reg.apply();
    } catch (const std::exception& e) {
        // The new values hold for this run; only keeping them failed.
        m_context.prompter.error(this, QString::fromLocal8Bit(e.what()));
    }
    return true;
}

bool TFormWizard::saveLists(const Store::StringList& exclude, const Store::StringList& segments) {
    try {
        Store::saveListFile(m_context.dataDir / Store::kExcludeFile, exclude);
        Store::saveListFile(m_context.dataDir / Store::kSegmentsFile, segments);
    } catch (const std::exception& e) {
        // A file is replaced only once its new version is complete, so it is still whole.
        m_context.prompter.error(this, QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

void TFormWizard::writeSettings() {
    Store::TReg& reg = m_context.reg;
    reg.riRestrictToLevels.setAsBoolean(!rbLevelsNoLimits->isChecked());
    if (rbLevelsOne->isChecked())
        reg.riMaxLevel.setAsInteger(1);
    else if (rdLevelsN->isChecked())
        reg.riMaxLevel.setAsInteger(edLevels->value());

    reg.riVisitForeignSites.setAsBoolean(rbForeignYes->isChecked());
    reg.riRestrictToLevelsForeign.setAsBoolean(cbForeignRestrict->isChecked());
    reg.riMaxLevelForeign.setAsInteger(edForeignLevels->value());

    reg.riEnableSmartFixer.setAsBoolean(rbSmartFixYes->isChecked());
    reg.riDiscardInvalidEmails.setAsBoolean(rbDiscardInvalidYes->isChecked());

    if (rbExpressionYes->isChecked()) {
        reg.riExpression.setText(Platform::toWindows1252(edExpression->text()));  // cut to 255
        reg.riIgnoreEmailsWhenExpressionIsFalse.setAsBoolean(true);
    } else {
        reg.riExpression.setText("");
    }
}

}  // namespace Dialogs
