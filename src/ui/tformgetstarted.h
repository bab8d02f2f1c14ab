#pragma once
// TFormGetStarted: the modal "Getting Started" dialog that asks what to do: start from
// scratch, open the Search Wizard, or run one of the scripts of the scripts directory.
// Closing it with "OK" or "&Find Script..." stores whether it is shown at start-up (the
// opposite of "&Don't show this dialog box again", applied to the store when it changed);
// "Cancel" changes nothing. The main window then acts on choice().

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace Store {
class TReg;
}

namespace Dialogs {

class Prompter;

enum class GetStartedChoice {
    Nothing,     // start from scratch
    Wizard,      // open the Search Wizard
    Script,      // run scriptFile()
    FindScript,  // closed with "&Find Script...": choose a script file and run it
};

class TFormGetStarted : public QDialog {
    Q_OBJECT
public:
    // Until scripts can be run, `scriptsRunnable` is false: the script choice and its list
    // are disabled and say why. `samplesDir` is listed while no scripts directory is set.
    TFormGetStarted(Store::TReg& reg, Prompter& prompter, bool scriptsRunnable,
                    QWidget* parent = nullptr, QString samplesDir = {});

    // What to do after "OK" or "&Find Script...".
    GetStartedChoice choice() const;
    // The script file to run for GetStartedChoice::Script.
    QString scriptFile() const;

    void accept() override;

private:
    void listScripts(bool scriptsRunnable, const QString& samplesDir);
    void scriptChoiceToggled(bool checked);
    void findScript();
    void storeShowAtStartUp();

    Store::TReg& m_reg;
    Prompter& m_prompter;
    QString m_scriptsDir;       // the scripts directory as set, for the file of a choice
    bool m_findScript = false;  // closed with "&Find Script..."

    QRadioButton* rbNothing = nullptr;
    QRadioButton* rbWizard = nullptr;
    QRadioButton* rdScript = nullptr;
    QListWidget* Scripts = nullptr;
    QPushButton* m_findButton = nullptr;
    QCheckBox* chDontShowAgain = nullptr;
};

}  // namespace Dialogs
