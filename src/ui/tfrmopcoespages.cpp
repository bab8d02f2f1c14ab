// The eleven pages of the options dialog. Each page creates its controls in reading order,
// so the tab order follows the page, and lays them out with layouts only, so it keeps its
// proportions with larger fonts.

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/expressionmemo.h"
#include "ui/fieldcolours.h"
#include "ui/numberedit.h"
#include "ui/patternlistspage.h"
#include "ui/prompter.h"
#include "ui/segmentlisteditor.h"
#include "ui/tfrmopcoes.h"

namespace Dialogs {
namespace {

// The object name matches the member name, so each control can be found with findChild under the
// same name the header uses.
QCheckBox* makeCheckBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The buddy gives the caption's accelerator a target. For example, Alt+U on "&Up to" moves focus
// to edThreads instead of to the label.
QLabel* makeLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

// A row of widgets followed by free space.
QHBoxLayout* leftRow(std::initializer_list<QWidget*> widgets) {
    // The trailing stretch takes the spare width. The widgets keep their natural sizes and stay
    // packed to the left instead of spreading across the page.
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    return row;
}

QGroupBox* makeTip(const QString& text, QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("Tip:"), parent);
    auto* label = new QLabel(text, group);
    // With word wrap the tip's text breaks to fit the page width, so a long tip does not force the
    // dialog wider.
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(label);
    return group;
}

}  // namespace

// Each number field reports notANumber together with its own pointer, so the one shared handler,
// numberFieldLeft, knows which field the bad text came from. Like text fields, number fields go
// through useButtonFaceWhenDisabled, so both kinds look alike when disabled.
NumberEdit* TfrmOpcoes::makeNumberEdit(QWidget* parent, const char* name, int minimum, int maximum,
                                       int maxChars) {
    auto* field = new NumberEdit(minimum, maximum, maxChars, parent);
    field->setObjectName(QLatin1String(name));
    useButtonFaceWhenDisabled(field);
    connect(field, &NumberEdit::notANumber, this,
            [this, field](const QString& text) { numberFieldLeft(field, text); });
    return field;
}

QLineEdit* TfrmOpcoes::makeTextEdit(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    // QLineEdit truncates typed or pasted text beyond 255 characters, so no directory, proxy or
    // user text can exceed that length.
    field->setMaxLength(255);
    useButtonFaceWhenDisabled(field);
    return field;
}

QWidget* TfrmOpcoes::buildAutosavePage() {
    auto* page = new QWidget;
    chEnabledAutosave = makeCheckBox("chEnabledAutosave", QStringLiteral("&Enable autosave"), page);
    tbAutosaveInterval = new QSlider(Qt::Horizontal, page);
    tbAutosaveInterval->setObjectName(QStringLiteral("tbAutosaveInterval"));
    // The slider counts minutes from 1 to 60. The page step equals the tick interval, so PageUp
    // and PageDown jump one tick (10 minutes) at a time.
    tbAutosaveInterval->setRange(1, 60);
    tbAutosaveInterval->setTickInterval(10);
    tbAutosaveInterval->setTickPosition(QSlider::TicksBelow);
    tbAutosaveInterval->setPageStep(10);
    auto* caption = makeLabel(QStringLiteral("&Autosave Interval:"), tbAutosaveInterval, page);
    lbInterval = new QLabel(page);
    lbInterval->setObjectName(QStringLiteral("lbInterval"));
    // The label is sized for its widest text. When the value goes from 9 to 10 minutes the label
    // does not grow, and the slider beside it does not shift.
    lbInterval->setMinimumWidth(
        lbInterval->fontMetrics().horizontalAdvance(QStringLiteral("60 min ")));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chEnabledAutosave);
    layout->addWidget(caption);
    auto* slider = new QHBoxLayout;
    slider->addWidget(new QLabel(QStringLiteral("less"), page));
    // Stretch factor 1 gives the slider all the row's spare width. The "less", "more" and interval
    // labels keep their natural widths.
    slider->addWidget(tbAutosaveInterval, 1);
    slider->addWidget(new QLabel(QStringLiteral("more"), page));
    slider->addSpacing(12);
    slider->addWidget(lbInterval);
    layout->addLayout(slider);
    layout->addStretch();
    return page;
}

QWidget* TfrmOpcoes::buildAutoStopPage() {
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Auto stop when:"), page);
    cbStopByEmails = makeCheckBox("cbStopByEmails", QStringLiteral("&Reach at least"), group);
    edEmailsToStop = makeNumberEdit(group, "edEmailsToStop", 1, 30000, 6);
    cbStopByTimer = makeCheckBox("cbStopByTimer", QStringLiteral("&After"), group);
    edTimeToStop = makeNumberEdit(group, "edTimeToStop", 1, 30000, 6);

    auto* grid = new QGridLayout(group);
    grid->addWidget(cbStopByEmails, 0, 0);
    grid->addWidget(edEmailsToStop, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("E-mails"), group), 0, 2);
    grid->addWidget(cbStopByTimer, 1, 0);
    grid->addWidget(edTimeToStop, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("minutes"), group), 1, 2);
    // Column 3 is empty and takes the spare width, which keeps the check boxes, fields and unit
    // labels in columns 0–2 at their natural widths.
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TfrmOpcoes::buildConnectionPage() {
    auto* page = new QWidget;
    edThreads = makeNumberEdit(page, "edThreads", 1, 100, 2);
    auto* threadsLabel = makeLabel(QStringLiteral("&Up to"), edThreads, page);
    edTimeOut = makeNumberEdit(page, "edTimeOut", 1, 100, 2);
    auto* timeOutLabel = makeLabel(QStringLiteral("&Time out:"), edTimeOut, page);
    chAutoHangup =
        makeCheckBox("chAutoHangup", QStringLiteral("&Auto hang up when finished"), page);
    chUseProxy = makeCheckBox("chUseProxy", QStringLiteral("U&se proxy:"), page);
    edProxyServer = makeTextEdit(page, "edProxyServer");
    edProxyPort = makeNumberEdit(page, "edProxyPort", 1, 65535, 5);
    // The port is the only number field that may be left blank, so a proxy can be set up without a
    // port while the range stays 1 to 65535.
    edProxyPort->setEmptyAllowed(true);
    edProxyUsername = makeTextEdit(page, "edProxyUsername");
    edProxyPassword = makeTextEdit(page, "edProxyPassword");
    edProxyPassword->setEchoMode(QLineEdit::Password);
    // The style sheet property sets the masking character by its code point instead of the
    // platform's default bullet.
    edProxyPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    auto* layout = new QVBoxLayout(page);
    auto* numbers = new QGridLayout;
    numbers->addWidget(threadsLabel, 0, 0);
    numbers->addWidget(edThreads, 0, 1);
    numbers->addWidget(new QLabel(QStringLiteral("simultaneous connections"), page), 0, 2);
    numbers->addWidget(timeOutLabel, 1, 0);
    numbers->addWidget(edTimeOut, 1, 1);
    numbers->addWidget(new QLabel(QStringLiteral("minutes"), page), 1, 2);
    numbers->setColumnStretch(3, 1);
    layout->addLayout(numbers);
    layout->addWidget(chAutoHangup);
    layout->addWidget(chUseProxy);

    auto* proxy = new QGridLayout;
    // The 20-pixel left margin indents the proxy fields under "U&se proxy:", which shows they
    // belong to that check box.
    proxy->setContentsMargins(20, 0, 0, 0);
    proxy->addWidget(makeLabel(QStringLiteral("&Proxy server name:"), edProxyServer, page), 0, 0);
    proxy->addWidget(edProxyServer, 0, 1);
    proxy->addWidget(makeLabel(QStringLiteral("P&ort:"), edProxyPort, page), 0, 2);
    proxy->addWidget(edProxyPort, 0, 3);
    proxy->addWidget(makeLabel(QStringLiteral("User&name:"), edProxyUsername, page), 1, 0);
    proxy->addWidget(edProxyUsername, 1, 1);
    proxy->addWidget(makeLabel(QStringLiteral("Pass&word:"), edProxyPassword, page), 2, 0);
    proxy->addWidget(edProxyPassword, 2, 1);
    proxy->setColumnStretch(1, 1);
    layout->addLayout(proxy);
    layout->addStretch();
    return page;
}

QWidget* TfrmOpcoes::buildDepthPage() {
    auto* page = new QWidget;
    restrict = makeCheckBox("restrict", QStringLiteral("&Restrict to"), page);
    edLevels = makeNumberEdit(page, "edLevels", 1, 100, 3);
    foreign = makeCheckBox("foreign", QStringLiteral("&Visit foreign domains"), page);
    cbRestrictForeign = makeCheckBox("cbRestrictForeign", QStringLiteral("R&estrict to"), page);
    edLevelsForeign = makeNumberEdit(page, "edLevelsForeign", 1, 100, 3);

    auto* grid = new QGridLayout(page);
    // The "restrict" box spans columns 0 and 1, so edLevels lands in column 2. That aligns it with
    // edLevelsForeign on row 2, whose check box sits in column 1 after the 20-pixel spacer in
    // column 0 that indents it under "Visit foreign domains".
    grid->addWidget(restrict, 0, 0, 1, 2);
    grid->addWidget(edLevels, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("levels at the starting domain"), page), 0, 3);
    grid->addWidget(foreign, 1, 0, 1, 4);
    grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Fixed), 2, 0);
    grid->addWidget(cbRestrictForeign, 2, 1);
    grid->addWidget(edLevelsForeign, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("levels at foreign domains"), page), 2, 3);
    grid->setColumnStretch(4, 1);
    // Row 3 and column 4 are empty and absorb the spare space, pinning the controls to the top
    // left.
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TfrmOpcoes::buildDirectoriesPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Each row holds the address of the member pointer to fill, so the loop stores each new field
    // straight into edJobsDirectory, edListsDirectory and edScriptsDirectory.
    struct Row {
        QLineEdit** field;
        const char* name;
        QString label;
        QString browse;
        QString title;
    };
    const Row rows[] = {
        {&edJobsDirectory, "edJobsDirectory", QStringLiteral("&Job files directory"),
         QStringLiteral("&Browse..."), QStringLiteral("Select the directory for job files:")},
        {&edListsDirectory, "edListsDirectory", QStringLiteral("&List files directory"),
         QStringLiteral("B&rowse..."), QStringLiteral("Select the directory for list files:")},
        {&edScriptsDirectory, "edScriptsDirectory", QStringLiteral("&Script files directory:"),
         QStringLiteral("Br&owse..."), QStringLiteral("Select the directory for script files:")},
    };
    int line = 0;
    for (const Row& row : rows) {
        QLineEdit* field = makeTextEdit(page, row.name);
        *row.field = field;
        grid->addWidget(makeLabel(row.label, field, page), line++, 0, 1, 2);
        grid->addWidget(field, line, 0);
        auto* browse = new QPushButton(row.browse, page);
        browse->setObjectName(QLatin1String(row.name) + QLatin1String("Browse"));
        // Without this, a Browse button that had focus would become the default and catch Enter.
        // Enter stays with the dialog's own default button.
        browse->setAutoDefault(false);
        grid->addWidget(browse, line++, 1);
        // The title is copied because the lambda outlives this function, while `row` refers to the
        // local array.
        const QString title = row.title;
        connect(browse, &QPushButton::clicked, this,
                [this, field, title] { browseForDirectory(field, title); });
    }
    grid->setRowStretch(line, 1);
    return page;
}

QWidget* TfrmOpcoes::buildEmailFixingPage() {
    auto* page = new QWidget;
    // The segment editor is given the dialog's prompter, so its messages appear through the same
    // prompter as the rest of the dialog.
    m_segments = new SegmentListEditor(m_context.prompter, page);
    cbKeep = makeCheckBox("cbKeep", QStringLiteral("&Include original too"), page);
    chSmartFixer = makeCheckBox("chSmartFixer", QStringLiteral("&Enable SmartFixer"), page);
    chDiscardInvalids =
        makeCheckBox("chDiscardInvalids", QStringLiteral("&Discard invalid E-mails"), page);
    auto* layout = new QVBoxLayout(page);
    // Stretch factor 1 gives the segment list all the page's spare height. The three check boxes
    // below keep their natural height.
    layout->addWidget(m_segments, 1);
    layout->addWidget(cbKeep);
    layout->addWidget(chSmartFixer);
    layout->addWidget(chDiscardInvalids);
    return page;
}

QWidget* TfrmOpcoes::buildEmailSelectionPage() {
    // The braces carry, in order, the object name and caption of the include list, the object name
    // and caption of the discard list, the pattern field's object name, and two more captions.
    m_emailSelection = new PatternListsPage(
        {"lbInclude", QStringLiteral("&Get only E-mails with these patterns:"), "lbDiscard",
         QStringLiteral("&Don't get E-mails with these patterns:"), "edEmailPattern",
         QStringLiteral("G&et"), QStringLiteral("D&on't get")},
        m_context.prompter);
    return m_emailSelection;
}

QWidget* TfrmOpcoes::buildExpressionPage() {
    auto* page = new QWidget;
    mmFilter = new ExpressionMemo(page);
    mmFilter->setObjectName(QStringLiteral("mmFilter"));
    auto* caption = makeLabel(QStringLiteral("&Filter expression:"), mmFilter, page);
    ignore = makeCheckBox(
        "ignore", QStringLiteral("&Ignore e-mails in pages where  this expression is false"), page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(caption);
    // The memo takes all the page's spare height, above the check box and the tip.
    layout->addWidget(mmFilter, 1);
    layout->addWidget(ignore);
    layout->addWidget(makeTip(QStringLiteral("Filter expression supports connectors AND, OR, "
                                             "NOT, NEAR, LIKE, quoted expressions and the "
                                             "wildcards [*] and [?]."),
                              page));
    return page;
}

QWidget* TfrmOpcoes::buildGeneralPage() {
    auto* page = new QWidget;
    chStartJobImmeadiately = makeCheckBox(
        "chStartJobImmeadiately", QStringLiteral("&Start job immediately after loading"), page);
    cbRetryFailed =
        makeCheckBox("cbRetryFailed", QStringLiteral("&Retry failed URLs on restart"), page);
    cbOnlyPreceededByMailto =
        makeCheckBox("cbOnlyPreceededByMailto",
                     QStringLiteral("&Get only e-mails preceeded by 'mailto:'"), page);
    // The address list length is the only number field whose range starts at 0.
    edAddressListLength = makeNumberEdit(page, "edAddressListLength", 0, 100, 3);
    auto* lengthLabel =
        makeLabel(QStringLiteral("&Address list length:"), edAddressListLength, page);
    auto* clear = new QPushButton(QStringLiteral("&Clear Address List"), page);
    clear->setObjectName(QStringLiteral("btClearAddressList"));
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, [this] {
        // The button acts at once instead of waiting for OK. The check skips the call when the
        // main window supplied no function, since calling an empty std::function throws
        // std::bad_function_call.
        if (m_environment.clearAddressHistory)
            m_environment.clearAddressHistory();
    });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chStartJobImmeadiately);
    layout->addWidget(cbRetryFailed);
    layout->addWidget(cbOnlyPreceededByMailto);
    layout->addLayout(leftRow({lengthLabel, edAddressListLength, clear}));
    layout->addStretch();
    return page;
}

QWidget* TfrmOpcoes::buildScreenPage() {
    auto* page = new QWidget;
    chShowEmailsList = makeCheckBox("chShowEmailsList", QStringLiteral("&Show E-mails list"), page);
    chShowVisitedUrls =
        makeCheckBox("chShowVisitedUrls", QStringLiteral("Show only URLs being &visited"), page);
    // clicked, unlike toggled, fires only on user action. States set while loading the settings do
    // not raise the flags, but a box clicked twice, back to its first state, still counts as
    // changed.
    connect(chShowEmailsList, &QCheckBox::clicked, this,
            [this] { m_emailListDisplayChanged = true; });
    connect(chShowVisitedUrls, &QCheckBox::clicked, this,
            [this] { m_visitedListDisplayChanged = true; });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chShowEmailsList);
    layout->addWidget(chShowVisitedUrls);
    // The tip names the check box with its accelerator underlined, as its caption shows it.
    auto* tip = makeTip(
        QStringLiteral("For huge searchings, check 'Show only URLs being <u>v</u>isited'"), page);
    layout->addWidget(tip);
    layout->addStretch();
    return page;
}

QWidget* TfrmOpcoes::buildUrlSelectionPage() {
    m_urlSelection = new PatternListsPage(
        {"lbVisit", QStringLiteral("&Visit only URLs with these patterns:"), "lbDontVisit",
         QStringLiteral("&Don't visit URLs with these patterns:"), "edPattern",
         QStringLiteral("Vi&sit"), QStringLiteral("D&on't visit")},
        m_context.prompter);
    return m_urlSelection;
}

// This must run after every build…Page function, because it connects the controls they create.
// toggled fires for programmatic changes too, so applyDependencyRules also runs when loadSettings
// sets these boxes.
void TfrmOpcoes::connectRules() {
    for (QCheckBox* box : {cbStopByEmails, cbStopByTimer, chUseProxy, restrict, foreign,
                           cbRestrictForeign, chEnabledAutosave}) {
        connect(box, &QCheckBox::toggled, this, &TfrmOpcoes::applyDependencyRules);
    }
    connect(mmFilter, &QPlainTextEdit::textChanged, this, &TfrmOpcoes::applyDependencyRules);
    // The label follows the slider, so a value of 15 shows "15 min".
    connect(tbAutosaveInterval, &QSlider::valueChanged, this,
            [this](int minutes) { lbInterval->setText(QStringLiteral("%1 min").arg(minutes)); });
    // Only a user click that unchecks the box raises the warning. Loading an unchecked setting
    // stays silent, and checking the box says nothing.
    connect(chDiscardInvalids, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked) {
            m_context.prompter.warning(
                this, QStringLiteral("You probably will collect a lot of garbage along the "
                                     "e-mails."));
        }
    });
}

}  // namespace Dialogs
