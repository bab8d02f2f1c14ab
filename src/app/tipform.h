#pragma once
// TTipForm: the tip dialog. A heading, the tip on an info-coloured panel with a bulb,
// the "Did you know that..." label, the check box that switches the tips off at start-up
// and the buttons Ok, Next, Previous (`Last`) and Tutorial. It keeps its own copy of the
// tips; on show it picks one at random. Next and Previous wrap around.

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace App {

class TTipForm : public QDialog {
public:
    explicit TTipForm(QWidget* parent = nullptr);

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

    QPushButton* nextButton() const { return m_next; }
    QPushButton* previousButton() const { return m_last; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* tutorialButton() const { return m_tutorial; }
    QCheckBox* notShowCheckBox() const { return m_notShow; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_heading;        // TipCaption
    QLabel* m_help;           // TipHelp
    QLabel* m_text;           // TipText
    QCheckBox* m_notShow;     // NotShowAtStart
    QPushButton* m_ok;        // Ok
    QPushButton* m_next;      // Next
    QPushButton* m_last;      // Last (previous tip)
    QPushButton* m_tutorial;  // btTutorial
    QFrame* m_tutorialLine;   // the separator above it
    QStringList m_tips;       // the dialog's own copy
    int m_current = 0;        // index of the tip shown
    bool m_started = false;   // a tip was picked on the first show
    std::function<void()> m_tutorialHandler;
};

}  // namespace App
