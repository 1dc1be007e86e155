/*
 * Styles a tool button through a style sheet and adds a focus mark and extra press keys to what
 * QToolButton does. The two free functions hold the drawing and the key test, so other controls
 * can share them.
 */
#include "widgets/FlatButton.h"

#include <QKeyEvent>
#include <QPainter>

namespace orv {

FlatButton::FlatButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; background: transparent; }"
                       "QToolButton:hover { border-color: #ffffff #808080 #808080 #ffffff; }"
                       "QToolButton:pressed, QToolButton:checked { border-color: #808080 #ffffff "
                       "#ffffff #808080; }"
                       "QToolButton:checked { background: rgba(255, 255, 255, 60); }"
                       "QToolButton:disabled { border-color: transparent; }"));
    // A click leaves the focus where it was, as a speed button does.
    setFocusPolicy(Qt::TabFocus);
}

void FlatButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(this);
    // drawRect with a 1-pixel pen reaches one pixel past the rectangle's right and bottom, so -3
    // there leaves the same 2-pixel gap as on the left and top.
    drawFocusRect(p, rect().adjusted(2, 2, -3, -3));
}

void FlatButton::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own; Return and Enter press it too, as on a dialog's button.
    if (isPressKey(*event) && event->key() != Qt::Key_Space && !event->isAutoRepeat()) {
        // A held key clicks once, as its repeats go to the base class.
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void drawFocusRect(QPainter& p, const QRect& rect) {
    p.save();
    // White XORed with a pixel inverts its colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
    p.restore();
}

bool isPressKey(const QKeyEvent& event) {
    const int key = event.key();
    // The keypad's Enter carries KeypadModifier, so that one is let through; Ctrl+Return, for
    // instance, is not a press.
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
           !(event.modifiers() & ~Qt::KeypadModifier);
}

} // namespace orv
