#include "capture/Viewer.h"

#include "capture/CaptureMath.h"
#include "desktop/Screen.h"
#include "desktop/Windows.h"

#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

TViewForm::TViewForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ViewForm"));
    setWindowTitle(QStringLiteral("ORV! View"));
    // Fitted again where the frame is known only once the window is mapped (sway).
    platform::FloatAtOwnGeometry(this, [this](const QMargins& frame) { return placeIn(frame); });
    setFont(QFont(QStringLiteral("Sans Serif"), 8));
    resize(200, 200);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox1->setWidget(Image1); // keeps the picture's size: scroll bars when larger

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    SimpleText = new QLabel(StatusBar1);
    SimpleText->setObjectName(QStringLiteral("SimpleText"));
    SimpleText->setIndent(4); // where a status message would stand
    StatusBar1->addWidget(SimpleText, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ScrollBox1, 1);
    column->addWidget(StatusBar1);
}

void TViewForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    setGeometry(placeIn(platform::WindowFrameMargins(this)));
}

QRect TViewForm::placeIn(const QMargins& frame) const {
    // The layout's minimum holds the status text whole.
    return ViewerClientRect(size(), minimumSizeHint(),
                            platform::AvailableAreaAt(platform::PrimaryScreenGeometry().center()),
                            frame);
}
