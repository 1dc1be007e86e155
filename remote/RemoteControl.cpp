#include "remote/RemoteControl.h"

#include "capture/Thumbnail.h"
#include "desktop/DesktopShell.h"
#include "desktop/HelpBook.h"
#include "desktop/Services.h"
#include "desktop/WindowRegion.h"
#include "desktop/Windows.h"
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

TControlForm::TControlForm(platform::Services& services, const RemoteSettings& stored)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Services(services) {
    setWindowTitle(platform::ProgramTitle); // what the task bar shows
    platform::FloatAtOwnGeometry(this);
    platform::SeeThroughWhereShapesAreIgnored(this);
    setObjectName(QStringLiteral("ControlForm"));
    setContextMenuPolicy(Qt::NoContextMenu); // the menu opens from sbClose only
    Services.desktop.setMessageOwner(this);  // the program's message boxes belong here
    static const bool resources = (initResources(), true);
    Q_UNUSED(resources);
    createComponents();
    FormCreate(stored);
}

void TControlForm::createComponents() {
    SpeedButton1 = createSpeedButton("SpeedButton1", {10, 172, 36, 22}, "Full screen", "fullscreen",
                                     &TControlForm::SpeedButton1Click);
    SpeedButton1->setCheckable(true);
    sbRecord = createSpeedButton("sbRecord", {10, 144, 80, 22}, "Capture", "record",
                                 &TControlForm::sbRecordClick);
    sbSave = createSpeedButton("sbSave", {54, 116, 36, 22}, "Save as...", "save",
                               &TControlForm::sbSaveClick);
    sbSave->setEnabled(false);
    sbPrint = createSpeedButton("sbPrint", {10, 116, 36, 22}, "Print...", "print",
                                &TControlForm::sbPrintClick);
    sbPrint->setEnabled(false);
    sbPreferences = createSpeedButton("sbPreferences", {54, 172, 36, 22}, "Preferences...",
                                      "preferences", &TControlForm::sbPreferencesClick);

    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setGeometry(10, 29, 80, 80);
    PaintBox1->setToolTip(QStringLiteral("Double-click to view"));
    connect(PaintBox1, &TPaintBox::paint, this, &TControlForm::PaintBox1Paint);
    connect(PaintBox1, &TPaintBox::doubleClicked, this, &TControlForm::PaintBox1DblClick);

    imBody = new TImage(this);
    imBody->setObjectName(QStringLiteral("imBody"));
    imBody->setGeometry(0, 0, 100, 260);
    imBody->setToolTip(QStringLiteral("Remote control"));
    imBody->SetPicture(QImage(QStringLiteral(":/body.bmp")));
    connect(imBody, &TImage::mousePressed, this, &TControlForm::bodyMouseDown);
    imBody->lower(); // beneath every other control

    sbClose = createSpeedButton("sbClose", {64, 8, 17, 17}, "Close", "close",
                                &TControlForm::sbCloseClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const char* caption, void (TControlForm::*handler)()) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    Help1 = item("Help1", "Help", &TControlForm::Help1Click);
    Minimize1 = item("Minimize1", "Minimize", &TControlForm::Minimize1Click);
    N1 = new QAction(this);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setSeparator(true);
    Exit1 = item("Exit1", "Exit", &TControlForm::Exit1Click);
    miAbout = item("miAbout", "About", &TControlForm::miAboutClick);
    PopupMenu1->addActions({Minimize1, miAbout, Help1, N1, Exit1});

    // For hints that obey ShowHint, and presses on disabled buttons (eventFilter).
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
}

QToolButton* TControlForm::createSpeedButton(const char* name, QRect place, const QString& hint,
                                             const QString& glyph,
                                             void (TControlForm::*handler)()) {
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

TControlForm::~TControlForm() = default;

void TControlForm::FormCreate(const RemoteSettings& stored) {
    // The capsule: straight sides with a flat top cap and a longer bottom cap.
    platform::SetWindowRegion(this, QRegion(0, 31, 100, 148) |
                                        QRegion(0, 0, 100, 62, QRegion::Ellipse) |
                                        QRegion(0, 98, 100, 162, QRegion::Ellipse));
    setFixedSize(100, 260);

    FrameWasVisible = true;

    platform::MoveWindow(this, QPoint(stored.Left, y()));
    platform::MoveWindow(this, QPoint(x(), stored.Top));
    UpdateRulers = stored.UpdateRulers;
    ShowRulers = stored.ShowRulers;
    HideRemote = stored.HideRemote;
    SetShowHint(stored.ShowHint);
    Skin = stored.Skin;
    DragFullWindows = stored.DragFullWindows;

    try {
        imBody->SetAutoSize(false);
        const platform::StartupSkinMark mark(Skin); // unless this skin ended the last start
        LoadSkin(Skin);
        imBody->SetAutoSize(true);
    } catch (...) {
        // The built-in body picture stays.
    }
}

RemoteSettings TControlForm::settings() const {
    return {x(), y(), ShowRulers, UpdateRulers, HideRemote, ShowHintOn, Skin, DragFullWindows};
}

void TControlForm::setShowRulers(bool on) {
    if (on == ShowRulers) return;
    ShowRulers = on;
    emit showRulersChanged(on);
}

void TControlForm::setUpdateRulers(bool on) {
    if (on == UpdateRulers) return;
    UpdateRulers = on;
    emit updateRulersChanged(on);
}

void TControlForm::SetShowHint(bool on) {
    ShowHintOn = on;
    if (!on) QToolTip::hideText();
}

bool TControlForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && !ShowHintOn) return true;
    // Qt's disabled buttons swallow the mouse; here a press on one falls through to the
    // body beneath, and so do the moves and the release of a drag begun there.
    auto* control = qobject_cast<QWidget*>(watched);
    if (control && control != this && !control->isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            bodyMouseDown(static_cast<QMouseEvent*>(event));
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

void TControlForm::FormShow() {
    Frame->show();
    Frame->raise();
}

void TControlForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TControlForm::AppMinimize() {
    FrameWasVisible = Frame->isVisible();
    Frame->hide();
}

void TControlForm::AppRestore() {
    Frame->setVisible(FrameWasVisible);
}

void TControlForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const bool minimized = windowState() & Qt::WindowMinimized;
    if (minimized == WasMinimized) return;
    WasMinimized = minimized;
    if (!minimized) platform::MapNormally(this); // for the hide and show of every capture
    minimized ? AppMinimize() : AppRestore();
}

void TControlForm::closeEvent(QCloseEvent* event) {
    event->accept(); // nothing can cancel the end of the program
    qApp->quit();
}

// Presses on the window itself, where a skin smaller than the window leaves it bare, and
// those a control passes on (a button's right press).
void TControlForm::mousePressEvent(QMouseEvent* event) {
    bodyMouseDown(event);
}

void TControlForm::mouseMoveEvent(QMouseEvent* event) {
    if (OwnMove) move(event->globalPosition().toPoint() - OwnMoveGrip);
}

void TControlForm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OwnMove = false;
}

void TControlForm::bodyMouseDown(QMouseEvent* event) {
    OwnMoveGrip = event->globalPosition().toPoint() - pos();
    imBodyMouseDown(event->button());
}

void TControlForm::imBodyMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    if (platform::StartSystemMoveResize(this, pos() + OwnMoveGrip)) return;
    OwnMove = true;
}

void TControlForm::LoadSkin(const QString& fileName) {
    // Loaded whole before anything changes, so a failure keeps the picture in use.
    imBody->SetPicture(platform::LoadPicture(fileName));
    platform::ForgetStartupSkinMark();
}

void TControlForm::sbCloseClick() {
    PopupMenu1->exec(pos() + QPoint(80, 10));
}

// The application minimizes with its main window, and AppMinimize hides the frame.
void TControlForm::Minimize1Click() {
    showMinimized();
}

void TControlForm::miAboutClick() {
    const platform::ScopedHide hidden(*Frame); // first: it ends after the box is gone
    TAboutBox box(this, Services.desktop, Services.help);
    box.exec();
}

void TControlForm::Help1Click() {
    Services.help.showContents();
}

void TControlForm::Exit1Click() {
    close();
}

void TControlForm::sbRecordClick() {
    emit captureRequested(HideRemote);
}

void TControlForm::SpeedButton1Click() {
    Frame->setVisible(!SpeedButton1->isChecked());
}

void TControlForm::sbSaveClick() {
    emit saveRequested();
}

void TControlForm::sbPrintClick() {
    emit printRequested();
}

void TControlForm::sbPreferencesClick() {
    emit preferencesRequested();
}

void TControlForm::PaintBox1Paint(QPainter& canvas, const QRect& clip) {
    PaintThumbnail(canvas, clip, PaintBox1->size(), Image1);
}

void TControlForm::PaintBox1DblClick() {
    emit viewRequested();
}

void TControlForm::setCapture(const QImage& capture) {
    Image1 = capture;
    sbPrint->setEnabled(true);
    sbSave->setEnabled(true);
    PaintBox1->update();
}
