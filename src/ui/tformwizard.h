#pragma once
// TFormWizard: the modal "Search Wizard", eight pages that set up a targeted search. It
// does not read the current settings: every page starts from its default each time the
// wizard is shown. "&Finish!" on the last page saves "exclude.dat" and "segments.dat"
// (a file that cannot be written is named in an error box, left whole, and the wizard
// stays open), replaces the main window's don't-get and segment lists, writes the depth,
// foreign, fixing and expression settings, recompiles the expression filter and applies
// the settings store. "Cancel", Escape or closing asks first; leaving changes nothing.
//
// Afterwards the main window puts startUrl() into its address box, enables its start
// button, and starts the search when startNow() is set.

#include <QDialog>

#include "store/listfiles.h"
#include "ui/dialogcontext.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace Dialogs {

enum class WizardPage {
    Welcome,
    Url,
    Depth,
    Foreign,
    Fix,
    Discard,
    Expression,
    Finish,
};
inline constexpr int kWizardPageCount = 8;

class TFormWizard : public QDialog {
    Q_OBJECT
public:
    explicit TFormWizard(DialogContext context, QWidget* parent = nullptr);
    ~TFormWizard() override;

    // Set when the wizard finished with "&Start searching now" checked.
    bool startNow() const { return m_startNow; }
    // The start URL typed on the URL page.
    QString startUrl() const;

    int currentPage() const;

    // Asks "Do you really want to leave the Search Wizard?" and closes only on Yes.
    void reject() override;

    // Whether the next button may leave the URL page with this text: "http://" or
    // "https://" (any letter case) followed by something.
    static bool isAcceptableUrl(const QString& url);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Pages, in tformwizardpages.cpp.
    QWidget* buildWelcomePage();
    QWidget* buildUrlPage();
    QWidget* buildDepthPage();
    QWidget* buildForeignPage();
    QWidget* buildFixPage();
    QWidget* buildDiscardPage();
    QWidget* buildExpressionPage();
    QWidget* buildFinishPage();
    void connectRules();

    // Navigation and finishing, in tformwizard.cpp.
    void setDefaults();
    void goToPage(int page);
    void updateButtons();
    void nextClicked();
    void applyEnabling();
    bool finish();
    Store::StringList excludeList() const;
    Store::StringList segmentList() const;
    bool saveLists(const Store::StringList& exclude, const Store::StringList& segments);
    void writeSettings();

    DialogContext m_context;
    bool m_startNow = false;  // set by "&Finish!" from cbRun

    QStackedWidget* m_pages = nullptr;
    QPushButton* m_back = nullptr;    // "< &Back"
    QPushButton* m_next = nullptr;    // "Ne&xt >" or "&Finish!"
    QPushButton* m_cancel = nullptr;  // "Cancel"

    // "URL"
    QLineEdit* edURL = nullptr;
    // "Depth"
    QRadioButton* rbLevelsNoLimits = nullptr;
    QRadioButton* rbLevelsOne = nullptr;
    QRadioButton* rdLevelsN = nullptr;
    QSpinBox* edLevels = nullptr;
    // "Foreign"
    QRadioButton* rbForeignNo = nullptr;
    QRadioButton* rbForeignYes = nullptr;
    QCheckBox* cbForeignRestrict = nullptr;
    QSpinBox* edForeignLevels = nullptr;
    // "Fix": rgSmartFix and rgDiscardInvalid
    QRadioButton* rbSmartFixYes = nullptr;
    QRadioButton* rbSmartFixNo = nullptr;
    QRadioButton* rbDiscardInvalidYes = nullptr;
    QRadioButton* rbDiscardInvalidNo = nullptr;
    // "Discard"
    QCheckBox* cbExcludeEdu = nullptr;
    QCheckBox* cbExcludeMil = nullptr;
    QCheckBox* cbExcludeGov = nullptr;
    QCheckBox* cbExcludeNet = nullptr;
    QCheckBox* cbExcludeOrg = nullptr;
    QRadioButton* rbBogusDiscard = nullptr;  // rgBogus, first choice
    QRadioButton* rbBogusRemove = nullptr;   // rgBogus, second choice
    // "Expression"
    QRadioButton* rbExpressionNo = nullptr;
    QRadioButton* rbExpressionYes = nullptr;
    QLineEdit* edExpression = nullptr;
    // "Finish"
    QCheckBox* cbRun = nullptr;
};

}  // namespace Dialogs
