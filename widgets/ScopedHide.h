#pragma once

#include <QWidget>

namespace orv {

// Hides a window while a modal dialog runs and gives it back the visibility it had when the
// guard was made, however the scope ends.
class ScopedHide {
public:
    explicit ScopedHide(QWidget& window) : m_window(window), m_wasVisible(window.isVisible()) {
        m_window.hide();
    }
    ~ScopedHide() { m_window.setVisible(m_wasVisible); }
    ScopedHide(const ScopedHide&) = delete;
    ScopedHide& operator=(const ScopedHide&) = delete;

private:
    QWidget& m_window;
    bool m_wasVisible;
};

} // namespace orv
