#pragma once
// TfrmSplash: the window shown while the main window is being built: borderless, above
// the others, centred on the screen, sized to its picture, with the maker's notice.

#include <QWidget>

namespace App {

class TfrmSplash : public QWidget {
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    // Shows the window and paints it at once (the event loop is not running yet).
    void showNow();
};

}  // namespace App
