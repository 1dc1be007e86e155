#pragma once

#include <QToolButton>

class QPainter;

namespace orv {

// A flat speed button on a skin: no border until the pointer is over it or it is down.
// It takes the focus from the keyboard only, shows it with a dotted rectangle, and Space or
// Return presses it.
class FlatButton : public QToolButton {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The keyboard focus on a control drawn over a skin: a dotted rectangle that inverts what
// lies beneath, so it shows on any picture.
void drawFocusRect(QPainter& painter, const QRect& rect);

// Whether `event` is a key that presses the focused control (Return, Enter or Space).
bool isPressKey(const QKeyEvent& event);

} // namespace orv
