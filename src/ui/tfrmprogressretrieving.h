#pragma once
// TfrmProgressRetrieving: the small window that shows a single-document download (the
// automation member GetUrl): caption "Retrieving URL", the URL ("Retrieving %s"), the
// bytes received so far ("%d bytes done"), a progress bar (moving while the length is
// unknown, filling when the server announced it) and Cancel. Cancel (or Escape) asks
// "Do you really want to cancel?"; on Yes the dialog raises cancelConfirmed, which the
// download's owner connects to its abort. The dialog does not download anything itself;
// it is shown, not modal, while the download's waiting call keeps Qt's loop running.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Dialogs {

class Prompter;

class TfrmProgressRetrieving : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressRetrieving(Prompter& prompter, QWidget* parent = nullptr);

    // "Retrieving <url>".
    void showUrl(const QString& url);
    // "<bytesDone> bytes done", painted at once; the bar fills when length > 0.
    void showProgress(qint64 bytesDone, qint64 length);

signals:
    void cancelConfirmed();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape comes here: the same as Cancel.
    void reject() override;

private:
    void btCancelClick();

    Prompter& m_prompter;    // the confirmation
    QProgressBar* Animate1;  // the moving bar at the top
    QLabel* lbFilename;      // "Retrieving %s"
    QLabel* lbPercent;       // "%d bytes done"
    QPushButton* btCancel;   // "Cancel"
};

}  // namespace Dialogs
