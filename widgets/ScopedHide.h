#pragma once

#include <QWidget>

namespace platform {

// Hides a window while a modal dialog runs and gives it back the visibility it had when the
// guard was made, however the scope ends.
class ScopedHide {
public:
    explicit ScopedHide(QWidget& window) : Window(window), WasVisible(window.isVisible()) {
        Window.hide();
    }
    ~ScopedHide() { Window.setVisible(WasVisible); }
    ScopedHide(const ScopedHide&) = delete;
    ScopedHide& operator=(const ScopedHide&) = delete;

private:
    QWidget& Window;
    bool WasVisible;
};

} // namespace platform
