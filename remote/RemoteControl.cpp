#include "remote/RemoteControl.h"

#include "capture/Thumbnail.h"
#include "desktop/DesktopSession.h"
#include "desktop/DesktopShell.h"
#include "desktop/HelpBook.h"
#include "desktop/Services.h"
#include "pictures/PictureLoader.h"
#include "remote/AboutBox.h"
#include "settings/StartupSkinMark.h"
#include "widgets/FlatButton.h"
#include "widgets/ScopedHide.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <iterator>

// The pictures are compiled into the static library, whose resources must be asked for.
static void initResources() {
    Q_INIT_RESOURCE(orv);
}

namespace orv {

namespace {

// A glyph's lower-left pixel gives its background colour, which is drawn transparent.
QPixmap transparentGlyph(const QImage& glyph) {
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = glyph.pixel(0, glyph.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == background) row[x] = 0;
    }
    return QPixmap::fromImage(image);
}

// A glyph twice as wide as high holds the normal image on the left and the disabled
// one on the right; otherwise the style greys the normal image itself.
QIcon glyphIcon(const QString& path) {
    const QPixmap glyph = transparentGlyph(QImage(path));
    QIcon icon;
    const int h = glyph.height();
    if (glyph.width() == 2 * h) {
        icon.addPixmap(glyph.copy(0, 0, h, h), QIcon::Normal);
        icon.addPixmap(glyph.copy(h, 0, h, h), QIcon::Disabled);
    } else {
        icon.addPixmap(glyph, QIcon::Normal);
    }
    return icon;
}

// The desktop's keys for a standard command, or the common one where the platform names
// none (plain X11 names no key for Full screen, Qt's offscreen platform none for Quit).
QList<QKeySequence> standardKeys(QKeySequence::StandardKey command, const QKeySequence& common) {
    const QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    return keys.isEmpty() ? QList<QKeySequence>{common} : keys;
}

} // namespace

RemoteControl::RemoteControl(Services& services, const RemoteSettings& stored)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_services(services) {
    setWindowTitle(programTitle); // what the task bar shows
    m_services.session.floatAtOwnGeometry(this);
    m_services.session.seeThroughWhereShapesAreIgnored(this);
    setObjectName(QStringLiteral("remoteControl"));
    setContextMenuPolicy(Qt::NoContextMenu); // the menu opens from closeButton only
    // The program's message boxes belong here.
    m_services.desktop.setMessageOwner(this, m_services.session);
    static const bool resources = (initResources(), true);
    Q_UNUSED(resources);
    createComponents();
    applySettings(stored);
    // The window itself holds the focus until Tab gives it to a control: Return captures.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
}

// A hint with the keys that do the same, as the tooltip shows it.
QString RemoteControl::hintWithKey(const QString& hint, const QKeySequence& key) {
    if (key.isEmpty()) return hint;
    return tr("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText));
}

void RemoteControl::createComponents() {
    fullScreenButton =
        createButton("fullScreenButton", {10, 172, 36, 22}, tr("Full screen"),
                     tr("Hides the capture frame, so that Capture takes the whole screen"),
                     "fullscreen", &RemoteControl::toggleFullScreen,
                     standardKeys(QKeySequence::FullScreen, Qt::Key_F11).first());
    fullScreenButton->setCheckable(true);
    captureButton = createButton(
        "captureButton", {10, 144, 80, 22}, tr("Capture"),
        tr("Copies what shows through the frame's hole, or the whole screen in full-screen mode, "
           "and puts it on the clipboard. Return captures too when no other control has the "
           "focus"),
        "record", &RemoteControl::requestCapture, Qt::Key_Print);
    saveButton = createButton("saveButton", {54, 116, 36, 22}, tr("Save as..."),
                              tr("Saves the capture as a BMP, JPEG or PNG file"), "save",
                              &RemoteControl::requestSave,
                              standardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S).first());
    saveButton->setEnabled(false);
    printButton = createButton("printButton", {10, 116, 36, 22}, tr("Print..."),
                               tr("Prints the capture at the size it had on the screen"), "print",
                               &RemoteControl::requestPrint,
                               standardKeys(QKeySequence::Print, Qt::CTRL | Qt::Key_P).first());
    printButton->setEnabled(false);
    preferencesButton = createButton("preferencesButton", {54, 172, 36, 22}, tr("Preferences..."),
                                     tr("Opens the preferences"), "preferences",
                                     &RemoteControl::requestPreferences);

    thumbnail = new PaintBox(this);
    thumbnail->setObjectName(QStringLiteral("thumbnail"));
    thumbnail->setGeometry(10, 29, 80, 80);
    thumbnail->setAccessibleName(tr("Double-click to view"));
    thumbnail->setFocusPolicy(Qt::TabFocus); // Space or Return opens the viewer
    connect(thumbnail, &PaintBox::paint, this, &RemoteControl::drawThumbnail);
    connect(thumbnail, &PaintBox::doubleClicked, this, &RemoteControl::requestView);

    body = new ImageView(this);
    body->setObjectName(QStringLiteral("body"));
    body->setGeometry(0, 0, 100, 260);
    body->setToolTip(tr("Remote control"));
    body->setAccessibleName(body->toolTip());
    body->setAccessibleDescription(tr("Drag it to move the remote control"));
    body->setPicture(QImage(QStringLiteral(":/body.bmp")));
    connect(body, &ImageView::mousePressed, this, &RemoteControl::bodyPressed);
    body->lower(); // beneath every other control

    // The keys that open the menu: the menu key, and Shift+F10 where a keyboard has none.
    const QKeySequence menuKeys[] = {Qt::Key_Menu, Qt::SHIFT | Qt::Key_F10};
    closeButton = createButton("closeButton", {64, 8, 17, 17}, tr("Close"), tr("Opens the menu"),
                               "close", &RemoteControl::showMenu);
    closeButton->setToolTip(tr("%1 (%2, %3)")
                                .arg(closeButton->accessibleName(),
                                     menuKeys[0].toString(QKeySequence::NativeText),
                                     menuKeys[1].toString(QKeySequence::NativeText)));
    auto* menuKey = new QAction(this);
    menuKey->setShortcuts({menuKeys[0], menuKeys[1]});
    connect(menuKey, &QAction::triggered, this, &RemoteControl::showMenuFromKeyboard);
    addAction(menuKey);

    menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu"));
    auto item = [this](const char* name, const QString& caption, void (RemoteControl::*handler)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    helpAction = item("helpAction", tr("Help"), &RemoteControl::showHelp);
    minimizeAction = item("minimizeAction", tr("Minimize"), &RemoteControl::minimize);
    separatorAction = new QAction(this);
    separatorAction->setObjectName(QStringLiteral("separatorAction"));
    separatorAction->setSeparator(true);
    exitAction = item("exitAction", tr("Exit"), &RemoteControl::exitProgram);
    aboutAction = item("aboutAction", tr("About"), &RemoteControl::showAbout);
    recordAction = new QAction(tr("Record"), this);
    recordAction->setObjectName(QStringLiteral("recordAction"));
    connect(recordAction, &QAction::triggered, this, &RemoteControl::recordRequested);
    stopRecordingAction = new QAction(tr("Stop recording"), this);
    stopRecordingAction->setObjectName(QStringLiteral("stopRecordingAction"));
    stopRecordingAction->setShortcut(Qt::Key_Escape);
    connect(stopRecordingAction, &QAction::triggered, this, &RemoteControl::stopRecordingRequested);
    addAction(stopRecordingAction); // its shortcut works outside the menu too
    setRecording(false);
    menu->addActions({minimizeAction, aboutAction, helpAction, recordAction, stopRecordingAction,
                      separatorAction, exitAction});
    // The menu's keys work with the menu closed as well; the menu shows them.
    helpAction->setShortcuts(standardKeys(QKeySequence::HelpContents, Qt::Key_F1));
    exitAction->setShortcuts(standardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
    addActions({helpAction, exitAction});

    copyAction = item("copyAction", "", &RemoteControl::copyCapture);
    copyAction->setShortcuts(standardKeys(QKeySequence::Copy, Qt::CTRL | Qt::Key_C));
    copyAction->setEnabled(false); // until the first capture
    addAction(copyAction);
    thumbnail->setToolTip(tr("%1 (%2 copies)")
                              .arg(thumbnail->accessibleName(),
                                   copyAction->shortcut().toString(QKeySequence::NativeText)));
    describeThumbnail();

    // For hints that obey ShowHint, presses on disabled buttons and the thumbnail's keys
    // (eventFilter).
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
}

QToolButton* RemoteControl::createButton(const char* name, QRect place, const QString& hint,
                                         const QString& description, const QString& glyph,
                                         void (RemoteControl::*handler)(),
                                         const QKeySequence& key) {
    auto* button = new FlatButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setShortcut(key);
    button->setToolTip(hintWithKey(hint, key));
    button->setAccessibleName(hint);
    button->setAccessibleDescription(description);
    button->setIconSize(QSize(16, 16));
    button->setIcon(glyphIcon(QStringLiteral(":/glyphs/%1.bmp").arg(glyph)));
    connect(button, &QToolButton::clicked, this, handler);
    return button;
}

RemoteControl::~RemoteControl() = default;

void RemoteControl::applySettings(const RemoteSettings& stored) {
    // The capsule: straight sides with a flat top cap and a longer bottom cap.
    m_services.session.setWindowRegion(this, QRegion(0, 31, 100, 148) |
                                                 QRegion(0, 0, 100, 62, QRegion::Ellipse) |
                                                 QRegion(0, 98, 100, 162, QRegion::Ellipse));
    setFixedSize(100, 260);

    m_frameWasVisible = true;

    m_services.session.moveWindow(this, QPoint(stored.left, place().y()));
    m_services.session.moveWindow(this, QPoint(place().x(), stored.top));
    m_updateRulers = stored.updateRulers;
    m_showRulers = stored.showRulers;
    m_hideRemote = stored.hideRemote;
    setShowHint(stored.showHint);
    m_skin = stored.skin;
    m_dragFullWindows = stored.dragFullWindows;

    try {
        body->setAutoSize(false);
        const StartupSkinMark mark(m_skin); // unless this skin ended the last start
        loadSkin(m_skin);
        body->setAutoSize(true);
    } catch (...) {
        // The built-in body picture stays.
    }
}

RemoteSettings RemoteControl::settings() const {
    return {place().x(),  place().y(), m_showRulers, m_updateRulers,
            m_hideRemote, m_showHint,  m_skin,       m_dragFullWindows};
}

void RemoteControl::setShowRulers(bool on) {
    if (on == m_showRulers) return;
    m_showRulers = on;
    emit showRulersChanged(on);
}

void RemoteControl::setUpdateRulers(bool on) {
    if (on == m_updateRulers) return;
    m_updateRulers = on;
    emit updateRulersChanged(on);
}

void RemoteControl::setShowHint(bool on) {
    m_showHint = on;
    if (!on) QToolTip::hideText();
}

bool RemoteControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && !m_showHint) return true;
    if (watched == thumbnail && event->type() == QEvent::KeyPress &&
        isPressKey(*static_cast<QKeyEvent*>(event))) {
        requestView();
        return true;
    }
    // Qt's disabled buttons swallow the mouse; here a press on one falls through to the
    // body beneath, and so do the moves and the release of a drag begun there.
    auto* control = qobject_cast<QWidget*>(watched);
    if (control && control != this && !control->isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            bodyPressed(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            mouseReleaseEvent(static_cast<QMouseEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RemoteControl::showFrame() {
    m_frame->show();
    m_frame->raise();
}

void RemoteControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // In full-screen mode the frame stays hidden: shown and hidden again at once, it would
    // stay on the screen under window managers that map it only later (bspwm, dwm).
    if (!event->spontaneous() && !fullScreenButton->isChecked()) showFrame();
}

void RemoteControl::hideFrameWhenMinimized() {
    m_frameWasVisible = m_frame->isVisible();
    m_frame->hide();
}

void RemoteControl::restoreFrame() {
    m_frame->setVisible(m_frameWasVisible);
}

void RemoteControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const bool minimized = windowState() & Qt::WindowMinimized;
    if (minimized == m_wasMinimized) return;
    m_wasMinimized = minimized;
    if (!minimized) m_services.session.mapNormally(this); // for the hide and show of every capture
    minimized ? hideFrameWhenMinimized() : restoreFrame();
}

void RemoteControl::closeEvent(QCloseEvent* event) {
    event->accept(); // nothing can cancel the end of the program
    qApp->quit();
}

// Tab goes through the controls as they are read: down the window, left to right,
// skipping the disabled ones; from no control, Tab starts at the top, Shift+Tab at the end.
bool RemoteControl::focusNextPrevChild(bool next) {
    QWidget* const order[] = {closeButton,   thumbnail,        printButton,      saveButton,
                              captureButton, fullScreenButton, preferencesButton};
    const int n = int(std::size(order));
    const int at = int(std::find(order, order + n, focusWidget()) - order); // n: none
    for (int step = 1; step <= n; ++step) {
        const int i = next ? (at == n ? step - 1 : (at + step) % n)
                           : (at == n ? n - step : (at - step + n) % n);
        QWidget* control = order[i];
        if (control->isEnabled() && control->isVisible()) {
            control->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

// Keys that no control took: Return captures, Escape takes the focus back from the controls.
void RemoteControl::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (!event->isAutoRepeat()) requestCapture();
    } else if (plain && event->key() == Qt::Key_Escape) {
        setFocus(Qt::OtherFocusReason);
    } else {
        QWidget::keyPressEvent(event);
    }
}

// Presses on the window itself, where a skin smaller than the window leaves it bare, and
// those a control passes on (a button's right press).
void RemoteControl::mousePressEvent(QMouseEvent* event) {
    bodyPressed(event);
}

void RemoteControl::mouseMoveEvent(QMouseEvent* event) {
    if (m_ownMove)
        m_services.session.moveWindow(this, event->globalPosition().toPoint() - m_ownMoveGrip);
}

void RemoteControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_ownMove = false;
}

void RemoteControl::bodyPressed(QMouseEvent* event) {
    m_ownMoveGrip = event->globalPosition().toPoint() - place();
    startMove(event->button());
}

void RemoteControl::startMove(Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    if (m_services.session.startSystemMoveResize(this, place() + m_ownMoveGrip)) return;
    m_ownMove = true;
}

void RemoteControl::loadSkin(const QString& fileName) {
    // Loaded whole before anything changes, so a failure keeps the picture in use.
    body->setPicture(loadPicture(fileName));
    forgetStartupSkinMark();
}

void RemoteControl::setRecording(bool on) {
    recordAction->setVisible(!on);
    stopRecordingAction->setVisible(on);
    stopRecordingAction->setEnabled(on);
}

void RemoteControl::showMenu() {
    menu->exec(place() + QPoint(80, 10));
}

void RemoteControl::showMenuFromKeyboard() {
    // The first item highlighted once the menu is up: Return runs it, the arrows go on.
    QTimer::singleShot(0, menu, [this] { menu->setActiveAction(menu->actions().value(0)); });
    showMenu();
}

// The application minimizes with its main window, and hideFrameWhenMinimized hides the frame.
void RemoteControl::minimize() {
    showMinimized();
}

void RemoteControl::showAbout() {
    const ScopedHide hidden(*m_frame); // first: it ends after the box is gone
    AboutBox box(this, m_services.session, m_services.desktop, m_services.help);
    box.exec();
}

void RemoteControl::showHelp() {
    m_services.help.showContents();
}

void RemoteControl::exitProgram() {
    close();
}

void RemoteControl::copyCapture() {
    emit copyRequested();
}

void RemoteControl::requestCapture() {
    emit captureRequested(m_hideRemote);
}

void RemoteControl::toggleFullScreen() {
    m_frame->setVisible(!fullScreenButton->isChecked());
}

void RemoteControl::requestSave() {
    emit saveRequested();
}

void RemoteControl::requestPrint() {
    emit printRequested();
}

void RemoteControl::requestPreferences() {
    emit preferencesRequested();
}

void RemoteControl::drawThumbnail(QPainter& canvas, const QRect& clip) {
    paintThumbnail(canvas, clip, thumbnail->size(), m_capture);
    if (thumbnail->hasFocus()) drawFocusRect(canvas, thumbnail->rect().adjusted(1, 1, -2, -2));
}

void RemoteControl::describeThumbnail() {
    thumbnail->setAccessibleDescription(m_capture.isNull() ? tr("No capture yet")
                                                           : tr("The last capture, %1 x %2 pixels")
                                                                 .arg(m_capture.width())
                                                                 .arg(m_capture.height()));
}

void RemoteControl::requestView() {
    emit viewRequested();
}

void RemoteControl::setCapture(const QImage& capture) {
    m_capture = capture;
    printButton->setEnabled(true);
    saveButton->setEnabled(true);
    copyAction->setEnabled(true);
    describeThumbnail();
    thumbnail->update();
}

} // namespace orv
