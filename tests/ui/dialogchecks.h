#pragma once
// Checks every dialog page gets: Alt with an underlined letter reaches its control, and
// Tab moves through a page in reading order.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace Dialogs::Testing {

// Presses Alt+key in `dialog`: a label's accelerator focuses its field, a button's presses
// the button (it is held down until its click is delivered).
inline void expectAcceleratorReaches(QWidget* dialog, Qt::Key key, QWidget* target) {
    ASSERT_NE(target, nullptr);
    QTest::keyClick(dialog, key, Qt::AltModifier);
    const std::string name = target->objectName().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(target))
        EXPECT_TRUE(button->isDown()) << name;
    else
        EXPECT_TRUE(target->hasFocus()) << name;
}

// The controls of `page` that Tab stops at, in focus-chain order.
inline std::vector<QWidget*> tabStops(QWidget* page) {
    std::vector<QWidget*> stops;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisibleTo(page) && (w->focusPolicy() & Qt::TabFocus) &&
            w->focusProxy() == nullptr)
            stops.push_back(w);
    }
    return stops;
}

// Each tab stop lies to the right of the previous one on the same row, or lower down.
inline void expectReadingOrder(QWidget* page, const std::string& pageName) {
    const std::vector<QWidget*> stops = tabStops(page);
    for (size_t i = 1; i < stops.size(); ++i) {
        const QRect prev(stops[i - 1]->mapTo(page, QPoint()), stops[i - 1]->size());
        const QRect next(stops[i]->mapTo(page, QPoint()), stops[i]->size());
        const bool sameRow = next.top() < prev.bottom() && prev.top() < next.bottom();
        const bool onward = sameRow ? next.left() > prev.left() : next.top() > prev.top();
        EXPECT_TRUE(onward) << pageName << ": " << stops[i - 1]->objectName().toStdString()
                            << " then " << stops[i]->objectName().toStdString();
    }
}

}  // namespace Dialogs::Testing

namespace Dialogs::Testing {

// Every visible label, button and field of `page` gets at least the size it asks for, so
// no caption is cut, and no two of them overlap.
inline void expectNothingClipped(QWidget* page, const std::string& pageName) {
    std::vector<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->inherits("QScrollBar") ||
            (w->parentWidget() != nullptr && w->parentWidget()->inherits("QAbstractSpinBox")) ||
            w->inherits("QAbstractScrollArea") || w->inherits("QGroupBox") ||
            w->inherits("QStackedWidget") || w->objectName().startsWith("qt_"))
            continue;
        if (!w->inherits("QLabel") && !w->inherits("QAbstractButton") &&
            !w->inherits("QLineEdit") && !w->inherits("QAbstractSpinBox") &&
            !w->inherits("QSlider"))
            continue;
        controls.push_back(w);
        const QSize wanted = w->minimumSizeHint();
        EXPECT_GE(w->width(), wanted.width()) << pageName << ": " << w->metaObject()->className()
                                              << " " << w->objectName().toStdString();
        EXPECT_GE(w->height(), wanted.height())
            << pageName << ": " << w->objectName().toStdString();
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        const QRect a(controls[i]->mapTo(page, QPoint()), controls[i]->size());
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QRect b(controls[j]->mapTo(page, QPoint()), controls[j]->size());
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            EXPECT_FALSE(a.intersects(b))
                << pageName << ": " << controls[i]->objectName().toStdString() << " overlaps "
                << controls[j]->objectName().toStdString();
        }
    }
}

}  // namespace Dialogs::Testing
