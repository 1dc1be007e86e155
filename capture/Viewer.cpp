#include "capture/Viewer.h"

#include "capture/CaptureMath.h"
#include "desktop/DesktopSession.h"
#include "desktop/Screen.h"

#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orv {

Viewer::Viewer(QWidget* owner, DesktopSession& session)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_session(session) {
    setObjectName(QStringLiteral("viewer"));
    setWindowTitle(tr("ORV! View"));
    // Fitted again where the frame is known only once the window is mapped (sway).
    m_session.floatAtOwnGeometry(this, [this](const QMargins& frame) { return placeIn(frame); });
    setFont(QFont(QStringLiteral("Sans Serif"), 8));
    resize(200, 200);

    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("ScrollBox1"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrollArea->setAccessibleName(tr("Capture at full size"));
    picture = new QLabel;
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAccessibleName(tr("Capture"));
    scrollArea->setWidget(picture); // keeps the picture's size: scroll bars when larger

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    sizeText = new QLabel(statusBar);
    sizeText->setObjectName(QStringLiteral("SimpleText"));
    sizeText->setIndent(4); // where a status message would stand
    statusBar->addWidget(sizeText, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scrollArea, 1);
    column->addWidget(statusBar);
}

void Viewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    setGeometry(placeIn(m_session.windowFrameMargins(this)));
}

QRect Viewer::placeIn(const QMargins& frame) const {
    // The layout's minimum holds the status text whole.
    return viewerClientRect(size(), minimumSizeHint(),
                            availableAreaAt(primaryScreenGeometry().center()), frame);
}

} // namespace orv
