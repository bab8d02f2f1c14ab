#pragma once
// TTipForm: the tip dialog (tipform.ui). A heading, the tip on an info-coloured panel
// with a bulb, the "Did you know that..." label, the check box that switches the tips off
// at start-up and the buttons Ok, Next, Previous (`Last`) and Tutorial. It keeps its own
// copy of the tips; on show it picks one at random. Next and Previous wrap around.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

namespace Ui {
class TTipForm;
}

namespace App {

class TTipForm : public QDialog {
public:
    explicit TTipForm(QWidget* parent = nullptr);
    ~TTipForm() override;

    void setHeading(const QString& text);
    void setHelpText(const QString& text);
    void setNotShowAtStart(bool on);
    bool notShowAtStart() const;
    void setTips(const QStringList& tips) { m_tips = tips; }
    void setCaptions(const QString& ok, const QString& next, const QString& previous,
                     const QString& tutorial, const QString& dontShow);
    // Shows the tutorial button and the line above it only when a handler is set.
    void setTutorialHandler(std::function<void()> handler);

    void showTip(int index);
    int currentTip() const { return m_current; }
    QString tipText() const;
    const QStringList& tips() const { return m_tips; }

    QPushButton* nextButton() const;
    QPushButton* previousButton() const;
    QPushButton* okButton() const;
    QPushButton* tutorialButton() const;
    QCheckBox* notShowCheckBox() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TTipForm> m_ui;       // the form's widgets
    QStringList m_tips;                       // the dialog's own copy
    int m_current = 0;                        // index of the tip shown
    bool m_started = false;                   // a tip was picked on the first show
    std::function<void()> m_tutorialHandler;  // raised by btTutorial
};

}  // namespace App
