#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;
class QStatusBar;

namespace orv {

class DesktopSession;

// The viewer: the current capture at full size, scrollable, with its size below.
class Viewer : public QDialog {
    Q_OBJECT
public:
    Viewer(QWidget* owner, DesktopSession& session);

    QScrollArea* scrollArea = nullptr;
    QLabel* picture = nullptr; // the picture at 1:1 from the scroll box's top-left corner
    QStatusBar* statusBar = nullptr;
    QLabel* sizeText = nullptr; // the status bar's one field; the window keeps it whole

protected:
    // Within the primary screen's free area, centred, never above or left of it.
    void showEvent(QShowEvent* event) override;

private:
    DesktopSession& m_session;

    // The client rectangle in the window manager's `frame`.
    QRect placeIn(const QMargins& frame) const;
};

} // namespace orv
