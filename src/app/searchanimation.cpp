#include "searchanimation.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace App {
namespace {

constexpr int kFrames = 36;
constexpr int kFrameMs = 70;

}  // namespace

SearchAnimation::SearchAnimation(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
    setFixedSize(sizeHint());
    // It paints every pixel itself: the toolbar behind it need not repaint each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QStringLiteral("Searching"));
}

void SearchAnimation::setActive(bool on) {
    if (on == m_timer.isActive())
        return;
    if (on) {
        m_timer.start();
    } else {
        m_timer.stop();
        m_frame = 0;
    }
    update();
}

QSize SearchAnimation::sizeHint() const {
    // 64 x 49 with MS Sans Serif 8 (13 pixels high at 96 dpi); scale with the font.
    const double scale = fontMetrics().height() / 13.0;
    return {qRound(64 * scale), qRound(49 * scale)};
}

void SearchAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const double s = std::min(width() / 64.0, height() / 49.0);
    p.translate((width() - 64 * s) / 2, (height() - 49 * s) / 2);
    p.scale(s, s);

    // A page with lines of text.
    p.setPen(QPen(QColor(0x60, 0x6a, 0x78), 1.2));
    p.setBrush(QColor(0xf7, 0xf9, 0xfc));
    p.drawRoundedRect(QRectF(12, 5, 30, 39), 2, 2);
    p.setPen(QPen(QColor(0xa8, 0xb4, 0xc4), 1.6));
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(16, 11 + i * 5.5), QPointF(i % 2 ? 33 : 38, 11 + i * 5.5));

    // The glass circles over the page.
    const double a = 2 * M_PI * m_frame / kFrames;
    const QPointF centre(30 + 9 * std::cos(a), 23 + 7 * std::sin(a));
    p.setPen(QPen(QColor(0x2d, 0x5f, 0x9e), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(6, 6), centre + QPointF(14, 14));
    p.setPen(QPen(QColor(0x2d, 0x5f, 0x9e), 2.2));
    p.setBrush(QColor(0xbf, 0xdc, 0xff, 140));
    p.drawEllipse(centre, 8, 8);
}

}  // namespace App
