#include "ui/tfrmopcoes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "platform/windows1252.h"
#include "store/listfiles.h"
#include "store/treg.h"
#include "text/descendantparser.h"
#include "ui/expressionmemo.h"
#include "ui/numberedit.h"
#include "ui/patternlistspage.h"
#include "ui/prompter.h"
#include "ui/segmentlisteditor.h"

namespace Dialogs {
namespace {

QString qtext(Store::TINILinha& item) {
    return Platform::fromWindows1252(item.Text());
}

void setText(Store::TINILinha& item, const QString& text) {
    item.setText(Platform::toWindows1252(text));  // the item cuts it to 255 characters
}

// A number the user typed is kept within the field's range (Enter presses OK without
// leaving the field, which would have corrected it); a stored value the user did not touch
// is written back as it was read.
void setNumber(Store::TINILinha& item, const NumberEdit* field) {
    const int value = field->number().value_or(field->minimum());
    item.setAsInteger(field->isEdited() ? std::clamp(value, field->minimum(), field->maximum())
                                        : value);
}

}  // namespace

TfrmOpcoes::TfrmOpcoes(DialogContext context, OptionsEnvironment environment, int page,
                       QWidget* parent)
    : QDialog(parent), m_context(context), m_environment(std::move(environment)) {
    setWindowTitle(QStringLiteral("Options"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    const std::pair<QWidget*, QString> pages[] = {
        {buildAutosavePage(), QStringLiteral("Autosave")},
        {buildAutoStopPage(), QStringLiteral("Auto Stop")},
        {buildConnectionPage(), QStringLiteral("Connection")},
        {buildDepthPage(), QStringLiteral("Depth")},
        {buildDirectoriesPage(), QStringLiteral("Directories")},
        {buildEmailFixingPage(), QStringLiteral("E-mail Fixing")},
        {buildEmailSelectionPage(), QStringLiteral("E-mail Selection")},
        {buildExpressionPage(), QStringLiteral("Expression")},
        {buildGeneralPage(), QStringLiteral("General")},
        {buildScreenPage(), QStringLiteral("Screen")},
        {buildUrlSelectionPage(), QStringLiteral("URL Selection")},
    };
    for (const auto& [widget, caption] : pages)
        m_pages->addTab(widget, caption);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOpcoes::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOpcoes::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);

    widenToShowEveryTab();
    connectRules();
    loadSettings();
    applyDependencyRules();
    chAutoHangup->setEnabled(m_environment.dialUpAvailable);
    m_emailListDisplayChanged = false;
    m_visitedListDisplayChanged = false;
    showPage(page);
}

TfrmOpcoes::~TfrmOpcoes() = default;

void TfrmOpcoes::widenToShowEveryTab() {
    // Wide enough for every tab when the screen allows; on a narrow screen the tab bar
    // scrolls instead.
    const int tabsWidth = m_pages->tabBar()->sizeHint().width() + 4 * layout()->spacing();
    int width = std::max(sizeHint().width(), tabsWidth);
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    resize(width, sizeHint().height());
}

int TfrmOpcoes::currentPage() const {
    return m_pages->currentIndex();
}

void TfrmOpcoes::showPage(int page) {
    m_pages->setCurrentIndex(page >= 0 && page < kOptionsPageCount ? page : 0);
}

void TfrmOpcoes::showPageOf(QWidget* control) {
    for (int page = 0; page < m_pages->count(); ++page) {
        if (m_pages->widget(page)->isAncestorOf(control))
            m_pages->setCurrentIndex(page);
    }
}

void TfrmOpcoes::loadSettings() {
    Store::TReg& reg = m_context.reg;
    chEnabledAutosave->setChecked(reg.riEnableAutosave.asBoolean());
    tbAutosaveInterval->setValue(reg.riAutosaveInterval.asInteger());
    lbInterval->setText(QStringLiteral("%1 min").arg(tbAutosaveInterval->value()));

    cbStopByEmails->setChecked(reg.riStopByEmails.asBoolean());
    edEmailsToStop->setValue(reg.riEmailsToStop.asInteger());
    cbStopByTimer->setChecked(reg.riStopByTimer.asBoolean());
    edTimeToStop->setValue(reg.riTimeToStop.asInteger());

    edThreads->setValue(reg.riMaxThreads.asInteger());
    edTimeOut->setValue(reg.riTimeOut.asInteger());
    chAutoHangup->setChecked(reg.riAutoHangup.asBoolean());
    chUseProxy->setChecked(reg.riUseProxy.asBoolean());
    edProxyServer->setText(qtext(reg.riProxyServerName));
    edProxyPort->setText(qtext(reg.riProxyPort));
    edProxyUsername->setText(qtext(reg.riProxyUsername));
    edProxyPassword->setText(qtext(reg.riProxyPassword));

    restrict->setChecked(reg.riRestrictToLevels.asBoolean());
    edLevels->setValue(reg.riMaxLevel.asInteger());
    foreign->setChecked(reg.riVisitForeignSites.asBoolean());
    cbRestrictForeign->setChecked(reg.riRestrictToLevelsForeign.asBoolean());
    edLevelsForeign->setValue(reg.riMaxLevelForeign.asInteger());

    edJobsDirectory->setText(qtext(reg.riJobsDirectory));
    edListsDirectory->setText(qtext(reg.riListsDirectory));
    edScriptsDirectory->setText(qtext(reg.riScriptsDirectory));

    const Store::PatternLists& lists = m_context.lists;
    m_segments->setEntries(lists.segments);
    cbKeep->setChecked(reg.riKeepOriginalSegment.asBoolean());
    chSmartFixer->setChecked(reg.riEnableSmartFixer.asBoolean());
    chDiscardInvalids->setChecked(reg.riDiscardInvalidEmails.asBoolean());
    m_emailSelection->setEntries(lists.include, lists.exclude);

    mmFilter->setPlainText(qtext(reg.riExpression));
    ignore->setChecked(reg.riIgnoreEmailsWhenExpressionIsFalse.asBoolean());

    chStartJobImmeadiately->setChecked(reg.riStartJobImmeadiately.asBoolean());
    cbRetryFailed->setChecked(reg.riReloadFailedURLs.asBoolean());
    cbOnlyPreceededByMailto->setChecked(reg.riOnlyPreceededByMailto.asBoolean());
    edAddressListLength->setValue(reg.riAddressListLength.asInteger());

    chShowEmailsList->setChecked(reg.riShowEmailList.asBoolean());
    chShowVisitedUrls->setChecked(!reg.riShowVisitedUrls.asBoolean());  // shown inverted

    m_urlSelection->setEntries(lists.incUrl, lists.excUrl);
}

void TfrmOpcoes::applyDependencyRules() {
    edEmailsToStop->setEnabled(cbStopByEmails->isChecked());
    edTimeToStop->setEnabled(cbStopByTimer->isChecked());
    const bool proxy = chUseProxy->isChecked();
    for (QWidget* field :
         {static_cast<QWidget*>(edProxyServer), static_cast<QWidget*>(edProxyPort),
          static_cast<QWidget*>(edProxyUsername), static_cast<QWidget*>(edProxyPassword)}) {
        field->setEnabled(proxy);
    }
    edLevels->setEnabled(restrict->isChecked());
    cbRestrictForeign->setEnabled(foreign->isChecked());
    edLevelsForeign->setEnabled(foreign->isChecked() && cbRestrictForeign->isChecked());
    tbAutosaveInterval->setEnabled(chEnabledAutosave->isChecked());
    ignore->setEnabled(!mmFilter->text().isEmpty());
}

void TfrmOpcoes::numberFieldLeft(NumberEdit* field, const QString& text) {
    m_context.prompter.error(this, QStringLiteral("'%1' is not a valid integer value").arg(text));
    field->setFocus();
}

void TfrmOpcoes::browseForDirectory(QLineEdit* field, const QString& title) {
    const QString chosen = m_context.prompter.chooseDirectory(this, title, field->text());
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void TfrmOpcoes::accept() {
    if (!expressionIsLegal() || !numberFieldsAreWhole())
        return;
    const Store::PatternLists lists = listsFromPages();
    if (!saveListFiles(lists))
        return;
    writeSettings();
    m_context.lists = lists;
    applyStore();
    QDialog::accept();
}

bool TfrmOpcoes::expressionIsLegal() {
    // Checked on a copy, so a rejected text leaves the program's filter as it was.
    Text::TDescendantParser trial = m_context.parser;
    if (trial.Compile(Platform::toWindows1252(mmFilter->text())))
        return true;
    showPage(static_cast<int>(OptionsPage::Expression));
    m_context.prompter.error(this, QStringLiteral("Illegal expression"));
    mmFilter->setFocus();
    return false;
}

bool TfrmOpcoes::numberFieldsAreWhole() {
    // Enter presses OK without leaving the field, so a field may still hold bad text.
    for (NumberEdit* field : findChildren<NumberEdit*>()) {
        if (field->isAcceptable())
            continue;
        showPageOf(field);
        m_context.prompter.error(
            this, QStringLiteral("'%1' is not a valid integer value").arg(field->text()));
        field->setFocus();
        return false;
    }
    return true;
}

Store::PatternLists TfrmOpcoes::listsFromPages() const {
    Store::PatternLists lists;
    lists.include = m_emailSelection->firstEntries();
    lists.exclude = m_emailSelection->secondEntries();
    lists.segments = m_segments->entries();
    lists.incUrl = m_urlSelection->firstEntries();
    lists.excUrl = m_urlSelection->secondEntries();
    return lists;
}

bool TfrmOpcoes::saveListFiles(const Store::PatternLists& lists) {
    const std::pair<const char*, const Store::StringList*> files[] = {
        {Store::kExcludeFile, &lists.exclude},   {Store::kIncludeFile, &lists.include},
        {Store::kSegmentsFile, &lists.segments}, {Store::kIncUrlFile, &lists.incUrl},
        {Store::kExcUrlFile, &lists.excUrl},
    };
    for (const auto& [name, entries] : files) {
        try {
            Store::saveListFile(m_context.dataDir / name, *entries);
        } catch (const std::exception& e) {
            // The file is replaced only once the new one is complete, so it is still whole.
            m_context.prompter.error(this, QString::fromLocal8Bit(e.what()));
            return false;
        }
    }
    return true;
}

void TfrmOpcoes::writeSettings() {
    Store::TReg& reg = m_context.reg;
    reg.riEnableAutosave.setAsBoolean(chEnabledAutosave->isChecked());
    reg.riAutosaveInterval.setAsInteger(tbAutosaveInterval->value());

    reg.riStopByEmails.setAsBoolean(cbStopByEmails->isChecked());
    setNumber(reg.riEmailsToStop, edEmailsToStop);
    reg.riStopByTimer.setAsBoolean(cbStopByTimer->isChecked());
    setNumber(reg.riTimeToStop, edTimeToStop);

    setNumber(reg.riMaxThreads, edThreads);
    setNumber(reg.riTimeOut, edTimeOut);
    reg.riAutoHangup.setAsBoolean(chAutoHangup->isChecked());
    reg.riUseProxy.setAsBoolean(chUseProxy->isChecked());
    setText(reg.riProxyServerName, edProxyServer->text());
    if (edProxyPort->text().trimmed().isEmpty())
        reg.riProxyPort.setText("");
    else
        setNumber(reg.riProxyPort, edProxyPort);
    setText(reg.riProxyUsername, edProxyUsername->text());
    setText(reg.riProxyPassword, edProxyPassword->text());

    reg.riRestrictToLevels.setAsBoolean(restrict->isChecked());
    setNumber(reg.riMaxLevel, edLevels);
    reg.riVisitForeignSites.setAsBoolean(foreign->isChecked());
    reg.riRestrictToLevelsForeign.setAsBoolean(cbRestrictForeign->isChecked());
    setNumber(reg.riMaxLevelForeign, edLevelsForeign);

    setText(reg.riJobsDirectory, edJobsDirectory->text());
    setText(reg.riListsDirectory, edListsDirectory->text());
    setText(reg.riScriptsDirectory, edScriptsDirectory->text());

    reg.riKeepOriginalSegment.setAsBoolean(cbKeep->isChecked());
    reg.riEnableSmartFixer.setAsBoolean(chSmartFixer->isChecked());
    reg.riDiscardInvalidEmails.setAsBoolean(chDiscardInvalids->isChecked());

    setText(reg.riExpression, mmFilter->text());
    reg.riIgnoreEmailsWhenExpressionIsFalse.setAsBoolean(ignore->isChecked());

    reg.riStartJobImmeadiately.setAsBoolean(chStartJobImmeadiately->isChecked());
    reg.riReloadFailedURLs.setAsBoolean(cbRetryFailed->isChecked());
    reg.riOnlyPreceededByMailto.setAsBoolean(cbOnlyPreceededByMailto->isChecked());
    setNumber(reg.riAddressListLength, edAddressListLength);

    reg.riShowEmailList.setAsBoolean(chShowEmailsList->isChecked());
    reg.riShowVisitedUrls.setAsBoolean(!chShowVisitedUrls->isChecked());
}

void TfrmOpcoes::applyStore() {
    m_context.parser.Compile(m_context.reg.riExpression.Text());
    try {
        m_context.reg.apply();
    } catch (const std::exception& e) {
        // The new values hold for this run; only keeping them failed.
        m_context.prompter.error(this, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace Dialogs
