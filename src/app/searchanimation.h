#pragma once
// SearchAnimation: the little picture beside the toolbar that moves while a search runs:
// a magnifying glass sweeping over a page, on white. Still when idle. Its size follows
// the font, 64 x 49 at 96 dpi.

#include <QTimer>
#include <QWidget>

namespace App {

class SearchAnimation : public QWidget {
public:
    explicit SearchAnimation(QWidget* parent = nullptr);

    void setActive(bool on);
    bool isActive() const { return m_timer.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;  // advances the frame
    int m_frame = 0;
};

}  // namespace App
