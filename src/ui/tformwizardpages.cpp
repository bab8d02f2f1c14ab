// The eight pages of the Search Wizard, each created in reading order (so the tab order
// follows it) and laid out with layouts only.

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/fieldcolours.h"
#include "ui/tformwizard.h"

namespace Dialogs {
namespace {

QLabel* makeText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QRadioButton* makeRadio(const char* name, const QString& caption, QWidget* parent) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

QCheckBox* makeCheckBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QSpinBox* makeLevels(const char* name, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(1, 100);
    useButtonFaceWhenDisabled(field);
    return field;
}

QGroupBox* makeGroup(const char* name, const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

// A page: its widgets top to bottom, then free space.
QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(10);
    return layout;
}

}  // namespace

QWidget* TFormWizard::buildWelcomePage() {
    auto* page = new QWidget;
    auto* welcome = makeText(QStringLiteral("Welcome!"), page);
    QFont big = welcome->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    welcome->setFont(big);
    auto* layout = pageLayout(page);
    layout->addWidget(welcome);
    layout->addWidget(makeText(QStringLiteral("The Search Wizard will help you to create a "
                                              "targeted search for e-mail addresses."),
                               page));
    layout->addWidget(makeText(QStringLiteral("Press the Next button to begin.  You can press "
                                              "the Cancel button if you do not want to finish "
                                              "the creation process."),
                               page));
    layout->addStretch();
    return page;
}

QWidget* TFormWizard::buildUrlPage() {
    auto* page = new QWidget;
    auto* layout = pageLayout(page);
    layout->addWidget(makeText(
        QStringLiteral("Type the starting URL you want to collect e-mail addresses. That URL "
                       "has to be an existent HTML page.  For a full search in a web site, "
                       "type just the root web URL."),
        page));
    auto* label = new QLabel(QStringLiteral("&URL:"), page);
    edURL = new QLineEdit(page);
    edURL->setObjectName(QStringLiteral("edURL"));
    label->setBuddy(edURL);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edURL, 1);
    layout->addLayout(row);
    layout->addWidget(makeText(QStringLiteral("Guestbook pages and Online Classifieds Sites "
                                              "are a rich source of fresh, deliverable and "
                                              "targeted addresses."),
                               page));
    layout->addStretch();
    return page;
}

QWidget* TFormWizard::buildDepthPage() {
    auto* page = new QWidget;
    auto* layout = pageLayout(page);
    layout->addWidget(makeText(QStringLiteral("Ornitrax also will follow the hyperlinks from "
                                              "the starting URL that you provided."),
                               page));
    layout->addWidget(makeText(QStringLiteral("Each link Ornitrax follows from the starting URL "
                                              "is called a 'Level'.   The higher the level, the "
                                              "deeper the search."),
                               page));
    auto* group =
        makeGroup("grLevels", QStringLiteral("How many levels do you want to follow?"), page);
    rbLevelsNoLimits =
        makeRadio("rbLevelsNoLimits", QStringLiteral("&As many as they exist (no limits)"), group);
    rbLevelsOne =
        makeRadio("rbLevelsOne", QStringLiteral("&One, just visit the starting page"), group);
    rdLevelsN = makeRadio("rdLevelsN", QStringLiteral("&Follow up to"), group);
    edLevels = makeLevels("edLevels", group);
    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(rbLevelsNoLimits, 0, 0, 1, 3);
    groupLayout->addWidget(rbLevelsOne, 1, 0, 1, 3);
    groupLayout->addWidget(rdLevelsN, 2, 0);
    groupLayout->addWidget(edLevels, 2, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("levels"), group), 2, 2);
    groupLayout->setColumnStretch(3, 1);
    layout->addWidget(group);
    layout->addWidget(makeText(QStringLiteral("TIP: for a full search in a web site, choose "
                                              "'as many as they exists'."),
                               page));
    layout->addStretch();
    return page;
}

QWidget* TFormWizard::buildForeignPage() {
    auto* page = new QWidget;
    auto* layout = pageLayout(page);
    layout->addWidget(makeText(
        QStringLiteral("In addition to follow links in the same domain, you can determine if "
                       "Ornitrax will follow links to pages in another servers or domains."),
        page));
    auto* group =
        makeGroup("grForeign", QStringLiteral("Would you like to visit foreign domains?"), page);
    rbForeignNo =
        makeRadio("rbForeignNo", QStringLiteral("&No, just pages in the original domain."), group);
    rbForeignYes =
        makeRadio("rbForeignYes", QStringLiteral("&Yes, jump to foreign domains too"), group);
    cbForeignRestrict =
        makeCheckBox("cbForeignRestrict", QStringLiteral("&But restrict to"), group);
    edForeignLevels = makeLevels("edForeignLevels", group);
    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(rbForeignNo, 0, 0, 1, 5);
    groupLayout->addWidget(rbForeignYes, 1, 0, 1, 5);
    groupLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Fixed), 2, 0);
    groupLayout->addWidget(cbForeignRestrict, 2, 1);
    groupLayout->addWidget(edForeignLevels, 2, 2);
    groupLayout->addWidget(new QLabel(QStringLiteral("levels at"), group), 2, 3);
    groupLayout->addWidget(new QLabel(QStringLiteral("the foreign domains"), group), 2, 4);
    groupLayout->setColumnStretch(5, 1);
    layout->addWidget(group);
    layout->addWidget(makeText(QStringLiteral("Domains different than the starting domain are "
                                              "called foreign domains."),
                               page));
    layout->addStretch();
    return page;
}

QWidget* TFormWizard::buildFixPage() {
    auto* page = new QWidget;
    auto* layout = pageLayout(page);
    layout->addWidget(makeText(
        QStringLiteral("Invalid or misspelled e-mail addresses are very common in web pages.  "
                       "Now you are about to decide how Ornitrax manage invalid addresses."),
        page));
    layout->addWidget(makeText(QStringLiteral("Ornitrax has the exclusive SmartFix that fixes "
                                              "the most common spelling errors found in e-mail "
                                              "addresses."),
                               page));
    auto* smartFix =
        makeGroup("rgSmartFix", QStringLiteral("Apply SmartFix on invalid e-mails?"), page);
    rbSmartFixYes = makeRadio("rbSmartFixYes", QStringLiteral("&Yes"), smartFix);
    rbSmartFixNo = makeRadio("rbSmartFixNo", QStringLiteral("&No"), smartFix);
    auto* smartFixLayout = new QHBoxLayout(smartFix);
    smartFixLayout->addWidget(rbSmartFixYes);
    smartFixLayout->addWidget(rbSmartFixNo);
    smartFixLayout->addStretch();
    layout->addWidget(smartFix);
    layout->addWidget(makeText(QStringLiteral("Some kind of invalid e-mail addresses are "
                                              "impossible to be fixed, and they are "
                                              "definetively invalid (won't deliver your "
                                              "message)."),
                               page));
    auto* discard = makeGroup("rgDiscardInvalid", QStringLiteral("Discard invalid e-mails?"), page);
    rbDiscardInvalidYes = makeRadio("rbDiscardInvalidYes", QStringLiteral("Y&es"), discard);
    rbDiscardInvalidNo = makeRadio("rbDiscardInvalidNo", QStringLiteral("N&o"), discard);
    auto* discardLayout = new QHBoxLayout(discard);
    discardLayout->addWidget(rbDiscardInvalidYes);
    discardLayout->addWidget(rbDiscardInvalidNo);
    discardLayout->addStretch();
    layout->addWidget(discard);
    layout->addStretch();
    return page;
}

QWidget* TFormWizard::buildDiscardPage() {
    auto* page = new QWidget;
    auto* layout = pageLayout(page);
    layout->addWidget(makeText(QStringLiteral("Don't even collect e-mails the with the following "
                                              "high-level domains:"),
                               page));
    cbExcludeEdu = makeCheckBox("cbExcludeEdu", QStringLiteral(".&edu"), page);
    cbExcludeMil = makeCheckBox("cbExcludeMil", QStringLiteral(".&mil"), page);
    cbExcludeGov = makeCheckBox("cbExcludeGov", QStringLiteral(".&gov"), page);
    cbExcludeNet = makeCheckBox("cbExcludeNet", QStringLiteral(".&net"), page);
    cbExcludeOrg = makeCheckBox("cbExcludeOrg", QStringLiteral(".&org"), page);
    auto* domains = new QHBoxLayout;
    for (QCheckBox* box : {cbExcludeEdu, cbExcludeMil, cbExcludeGov, cbExcludeNet, cbExcludeOrg})
        domains->addWidget(box);
    domains->addStretch();
    layout->addLayout(domains);
    layout->addWidget(makeText(QStringLiteral("You should consider avoid to send e-mails to whom "
                                              "don't want to receive it, and certain high-level "
                                              "domains such as .mil, .edu, .gov, etc."),
                               page));
    layout->addWidget(makeText(
        QStringLiteral("Some people insert a bogus word such as NOSPAM into their address, as "
                       "in john@NOSPAMexample.com, so that only a person who removes it can "
                       "write to them."),
        page));
    auto* bogus =
        makeGroup("rgBogus", QStringLiteral("What is your policy regarding bogus?"), page);
    rbBogusDiscard =
        makeRadio("rbBogusDiscard",
                  QStringLiteral("&Discard e-mail address with bogus (politicaly correct)"), bogus);
    rbBogusRemove = makeRadio(
        "rbBogusRemove",
        QStringLiteral("&Remove the bogus and include the address (don't do this)"), bogus);
    auto* bogusLayout = new QVBoxLayout(bogus);
    bogusLayout->addWidget(rbBogusDiscard);
    bogusLayout->addWidget(rbBogusRemove);
    layout->addWidget(bogus);
    layout->addStretch();
    return page;
}

QWidget* TFormWizard::buildExpressionPage() {
    auto* page = new QWidget;
    auto* layout = pageLayout(page);
    layout->addWidget(makeText(QStringLiteral("In order to improve the targetness of your list, "
                                              "Ornitrax can discard pages that don't have "
                                              "certain keyword or an expression of keywords."),
                               page));
    auto* group = makeGroup(
        "grExpression", QStringLiteral("Would you like to check an expression against every page?"),
        page);
    rbExpressionNo = makeRadio("rbExpressionNo", QStringLiteral("&No, get them all"), group);
    rbExpressionYes = makeRadio(
        "rbExpressionYes",
        QStringLiteral("&Yes, just get e-mails from pages where the expression is true"), group);
    edExpression = new QLineEdit(group);
    edExpression->setObjectName(QStringLiteral("edExpression"));
    edExpression->setMaxLength(255);
    useButtonFaceWhenDisabled(edExpression);
    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(rbExpressionNo, 0, 0, 1, 2);
    groupLayout->addWidget(rbExpressionYes, 1, 0, 1, 2);
    groupLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Fixed), 2, 0);
    groupLayout->addWidget(edExpression, 2, 1);
    layout->addWidget(group);
    layout->addWidget(makeText(QStringLiteral("TIP: filter expression supports connectors AND, "
                                              "OR, NOT, NEAR, LIKE, quoted expressions and the "
                                              "wildcards [*] and [?]."),
                               page));
    layout->addStretch();
    return page;
}

QWidget* TFormWizard::buildFinishPage() {
    auto* page = new QWidget;
    auto* layout = pageLayout(page);
    layout->addWidget(makeText(QStringLiteral("The search wizard has finished the configuration "
                                              "on Ornitrax to perform a targeted search."),
                               page));
    layout->addWidget(makeText(QStringLiteral("Everything the Search Wizard does, can be done by "
                                              "setting the Options menu."),
                               page));
    layout->addWidget(makeText(QStringLiteral("To start the search now, make sure you are "
                                              "connected to the Internet and click the Finish "
                                              "button."),
                               page));
    cbRun = makeCheckBox("cbRun", QStringLiteral("&Start searching now"), page);
    layout->addWidget(cbRun);
    layout->addStretch();
    return page;
}

void TFormWizard::connectRules() {
    for (QRadioButton* radio : {rbLevelsNoLimits, rbLevelsOne, rdLevelsN, rbForeignNo, rbForeignYes,
                                rbExpressionNo, rbExpressionYes}) {
        connect(radio, &QRadioButton::toggled, this, &TFormWizard::applyEnabling);
    }
    // Choosing a field's option by hand takes the user to the field.
    connect(rdLevelsN, &QRadioButton::clicked, this, [this] { edLevels->setFocus(); });
    connect(cbForeignRestrict, &QCheckBox::clicked, this, [this] { edForeignLevels->setFocus(); });
    connect(rbExpressionYes, &QRadioButton::clicked, this, [this] { edExpression->setFocus(); });
    connect(edURL, &QLineEdit::textChanged, this, &TFormWizard::updateButtons);
}

}  // namespace Dialogs
