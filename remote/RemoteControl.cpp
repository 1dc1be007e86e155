#include "remote/RemoteControl.h"

#include "capture/Thumbnail.h"
#include "desktop/DesktopSession.h"
#include "desktop/DesktopShell.h"
#include "desktop/HelpBook.h"
#include "desktop/Services.h"
#include "pictures/PictureLoader.h"
#include "remote/AboutBox.h"
#include "settings/StartupSkinMark.h"
#include "widgets/ScopedHide.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QToolTip>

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

} // namespace

RemoteControl::RemoteControl(Services& services, const RemoteSettings& stored)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_services(services) {
    setWindowTitle(programTitle); // what the task bar shows
    m_services.session.floatAtOwnGeometry(this);
    m_services.session.seeThroughWhereShapesAreIgnored(this);
    setObjectName(QStringLiteral("remoteControl"));
    setContextMenuPolicy(Qt::NoContextMenu);  // the menu opens from closeButton only
    m_services.desktop.setMessageOwner(this); // the program's message boxes belong here
    static const bool resources = (initResources(), true);
    Q_UNUSED(resources);
    createComponents();
    applySettings(stored);
}

void RemoteControl::createComponents() {
    fullScreenButton = createButton("fullScreenButton", {10, 172, 36, 22}, "Full screen",
                                    "fullscreen", &RemoteControl::toggleFullScreen);
    fullScreenButton->setCheckable(true);
    captureButton = createButton("captureButton", {10, 144, 80, 22}, "Capture", "record",
                                 &RemoteControl::requestCapture);
    saveButton = createButton("saveButton", {54, 116, 36, 22}, "Save as...", "save",
                              &RemoteControl::requestSave);
    saveButton->setEnabled(false);
    printButton = createButton("printButton", {10, 116, 36, 22}, "Print...", "print",
                               &RemoteControl::requestPrint);
    printButton->setEnabled(false);
    preferencesButton = createButton("preferencesButton", {54, 172, 36, 22}, "Preferences...",
                                     "preferences", &RemoteControl::requestPreferences);

    thumbnail = new PaintBox(this);
    thumbnail->setObjectName(QStringLiteral("thumbnail"));
    thumbnail->setGeometry(10, 29, 80, 80);
    thumbnail->setToolTip(QStringLiteral("Double-click to view"));
    connect(thumbnail, &PaintBox::paint, this, &RemoteControl::drawThumbnail);
    connect(thumbnail, &PaintBox::doubleClicked, this, &RemoteControl::requestView);

    body = new ImageView(this);
    body->setObjectName(QStringLiteral("body"));
    body->setGeometry(0, 0, 100, 260);
    body->setToolTip(QStringLiteral("Remote control"));
    body->setPicture(QImage(QStringLiteral(":/body.bmp")));
    connect(body, &ImageView::mousePressed, this, &RemoteControl::bodyPressed);
    body->lower(); // beneath every other control

    closeButton =
        createButton("closeButton", {64, 8, 17, 17}, "Close", "close", &RemoteControl::showMenu);

    menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu"));
    auto item = [this](const char* name, const char* caption, void (RemoteControl::*handler)()) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    helpAction = item("helpAction", "Help", &RemoteControl::showHelp);
    minimizeAction = item("minimizeAction", "Minimize", &RemoteControl::minimize);
    separatorAction = new QAction(this);
    separatorAction->setObjectName(QStringLiteral("separatorAction"));
    separatorAction->setSeparator(true);
    exitAction = item("exitAction", "Exit", &RemoteControl::exitProgram);
    aboutAction = item("aboutAction", "About", &RemoteControl::showAbout);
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

    // For hints that obey ShowHint, and presses on disabled buttons (eventFilter).
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
}

QToolButton* RemoteControl::createButton(const char* name, QRect place, const QString& hint,
                                         const QString& glyph, void (RemoteControl::*handler)()) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setToolTip(hint);
    // Flat: a raised edge only under the pointer, a sunken one when down.
    button->setAutoRaise(true);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; background: transparent; }"
                       "QToolButton:hover { border-color: #ffffff #808080 #808080 #ffffff; }"
                       "QToolButton:pressed, QToolButton:checked { border-color: #808080 #ffffff "
                       "#ffffff #808080; }"
                       "QToolButton:checked { background: rgba(255, 255, 255, 60); }"
                       "QToolButton:disabled { border-color: transparent; }"));
    button->setFocusPolicy(Qt::NoFocus);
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
}

void RemoteControl::requestView() {
    emit viewRequested();
}

void RemoteControl::setCapture(const QImage& capture) {
    m_capture = capture;
    printButton->setEnabled(true);
    saveButton->setEnabled(true);
    thumbnail->update();
}

} // namespace orv
