/*
 * Walks the accessibility tree that Qt offers a screen reader and fails on controls that have no
 * usable name. The first test shows each window in turn, gathers the nameless controls recursively
 * and expects the joined list to be empty, so a failure prints the culprits. The second compares
 * exact descriptions of the frame and the thumbnail as their state changes. Both read through
 * QAccessible rather than the widgets' own properties, so they see what assistive software would.
 */
#include "capture/Viewer.h"
#include "frame/CaptureFrame.h"
#include "print/PrintPreview.h"
#include "remote/AboutBox.h"
#include "remote/PreferencesDialog.h"
#include "remote/RemoteControl.h"
#include "tests/support/PrintSupport.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace orv {

namespace {

// The roles a screen reader's user acts on or reads, which must say what they are.
bool speaks(QAccessible::Role role) {
    // A role left to the default is still checked when its widget can take the focus.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Graphic:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::StaticText:
    case QAccessible::Grouping:
    case QAccessible::Window:
    case QAccessible::Dialog:
        return true;
    default:
        return false;
    }
}

// Each control of a window's accessible tree whose name says nothing, by its kind and object name;
// and each focusable control, whatever its role, the same.
QStringList namelessControls(QAccessibleInterface* iface) {
    QStringList nameless;
    if (!iface) return nameless;
    // An interface need not stand for a widget; then w is null and the role alone decides.
    QWidget* w = qobject_cast<QWidget*>(iface->object());
    const bool focusable = w && w->focusPolicy() != Qt::NoFocus;
    // A name without a letter ("...") says nothing either.
    const QString name = iface->text(QAccessible::Name);
    // An empty name has no letter either, so it counts as saying nothing, as "12" does, while "12
    // pixels" passes.
    const bool says = std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
    if ((speaks(iface->role()) || focusable) && !iface->state().invisible && !says)
        nameless << QString("%1 %2 (role %3)")
                        .arg(iface->object() ? iface->object()->metaObject()->className() : "?",
                             iface->object() ? iface->object()->objectName() : "")
                        .arg(int(iface->role()));
    // Runs for invisible or named controls too: only the control itself is exempt, not what lies
    // below it.
    for (int i = 0; i < iface->childCount(); ++i)
        nameless << namelessControls(iface->child(i));
    return nameless;
}

QStringList namelessIn(QWidget& window) {
    // Must come before the walk: controls of a window not shown report themselves invisible and
    // would all be passed over.
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return namelessControls(QAccessible::queryAccessibleInterface(&window));
}

class AccessibleNames : public OrvTest {
protected:
    // Declared before m_printing, whose initializer takes a path in this folder; it is also
    // destroyed after it.
    QTemporaryDir m_out;
    PdfPrinting m_printing{m_out.filePath("job.pdf")};
};

} // namespace

TEST_F(AccessibleNames, EveryControlOfEveryWindowIsNamed) {
    EXPECT_EQ(namelessIn(*remote).join("; ").toStdString(), "");
    EXPECT_EQ(namelessIn(*frame).join("; ").toStdString(), "");
    PreferencesDialog preferences(remote, *services.session, *services.fileDialogs, services.help);
    EXPECT_EQ(namelessIn(preferences).join("; ").toStdString(), "");
    AboutBox about(remote, *services.session, services.desktop, services.help);
    EXPECT_EQ(namelessIn(about).join("; ").toStdString(), "");
    PrintPreview preview(remote, testPicture(), m_printing, services.desktop, *services.session);
    EXPECT_EQ(namelessIn(preview).join("; ").toStdString(), "");
    Viewer viewer(remote, *services.session);
    viewer.picture->setPixmap(QPixmap::fromImage(testPicture()));
    viewer.sizeText->setText("Image size: 480 x 360"); // as viewing a capture sets them
    EXPECT_EQ(namelessIn(viewer).join("; ").toStdString(), "");
}

// The frame tells where its hole is and how large, the thumbnail the capture's size; they
// follow each move and capture.
TEST_F(AccessibleNames, TheFrameDescribesItsHoleAndTheThumbnailTheCapture) {
    auto description = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    };
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // The hole lies this far inside the widget on each side. With an inset of 12, 300 x 200 at
    // (100, 50) would give 276 x 176 at (112, 62).
    const int inset = frame->frameOffset() + frame->bandWidth();
    for (const QRect& place : {QRect(100, 50, 300, 200), QRect(-40, 7, 101, 99)}) {
        frame->setGeometry(place);
        const QRect hole = place.adjusted(inset, inset, -inset, -inset);
        const QString want = QString("The hole: %1 x %2 pixels at %3, %4 on the screen")
                                 .arg(hole.width())
                                 .arg(hole.height())
                                 .arg(hole.x())
                                 .arg(hole.y());
        // Polls while events run, since the move may take effect only later; the description is
        // queried anew each time.
        EXPECT_TRUE(QTest::qWaitFor([&] { return description(frame) == want; }))
            << description(frame).toStdString() << " for " << want.toStdString();
    }
    EXPECT_EQ(description(remote->thumbnail), "No capture yet");
    // Sets the capture directly, without a grab; the next line does not wait, so the description
    // must change within this call.
    app->capture().setCurrent(QImage(176, 126, QImage::Format_RGB32));
    EXPECT_EQ(description(remote->thumbnail), "The last capture, 176 x 126 pixels");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(remote->captureButton)->text(QAccessible::Name),
              "Capture");
}

} // namespace orv
