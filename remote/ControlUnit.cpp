/*
 * Builds the remote control's window, keeps its settings in the registry and ties the frame's
 * visibility to its own. The constructor creates the body image and then runs FormCreate, which
 * cuts the capsule, places the window and reads the options; the destructor writes them back
 * through FormDestroy. Minimizing and restoring arrive through changeEvent and pass the frame's
 * state along in FrameWasVisible. The code tests MainForm before each use, so the remote also
 * works while no frame exists.
 */
#include "remote/ControlUnit.h"

#include "app/Application.h"
#include "app/Settings.h"
#include "frame/FrameGeometry.h"
#include "frame/MainUnit.h"
#include "platform/Guard.h"
#include "platform/Screen.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>

bool FrameWasVisible = true;

TControlForm::TControlForm()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Orvilo!")); // what the task bar shows
    imBody = new TImage(this);
    imBody->setGeometry(0, 0, 100, 260);
    imBody->OnMouseDown = [this](QMouseEvent* e) { imBodyMouseDown(e->button()); };
    // Every pixel is index 0, the table's only entry, so the capture starts as plain black.
    Image1 = QImage(102, 77, QImage::Format_Indexed8);
    Image1.setColorTable({qRgb(0, 0, 0)});
    Image1.fill(0);
    FormCreate();
}

// Runs while the window still exists, so FormDestroy can read its final position.
TControlForm::~TControlForm() { RunGuarded([this] { FormDestroy(); }); }

// Needs imBody to exist already. The mask's parts meet at the ellipses' widest rows: the top one
// is 62 high, centred on 31 where the straight part starts; that part ends at 31 + 148 = 179, the
// centre of the bottom one (98 + 162 / 2).
void TControlForm::FormCreate() {
    // The capsule: straight sides with a flat top cap and a longer bottom cap.
    setMask(QRegion(0, 31, 100, 148) | QRegion(0, 0, 100, 62, QRegion::Ellipse) |
            QRegion(0, 98, 100, 162, QRegion::Ellipse));
    setFixedSize(100, 260);

    FrameWasVisible = true;

    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    reg.OpenKey(SettingsKey, true);
    const QPoint d = DefaultRemotePos(platform::PrimaryScreenSize());
    // Each move changes one coordinate and keeps the other.
    move(ReadIntegerOr(reg, QStringLiteral("Left"), d.x()), y());
    move(x(), ReadIntegerOr(reg, QStringLiteral("Top"), d.y()));
    UpdateRulers = ReadBoolOr(reg, QStringLiteral("UpdateRulers"), true);
    ShowRulers = ReadBoolOr(reg, QStringLiteral("ShowRulers"), true);
    HideRemote = ReadBoolOr(reg, QStringLiteral("HideRemote"), true);
    SetShowHint(ReadBoolOr(reg, QStringLiteral("ShowHint"), true));
    Skin = ReadStringOr(reg, QStringLiteral("Skin"), QString());
    reg.CloseKey();
    reg.RootKey = HKEY_CURRENT_USER;
    reg.OpenKey(DesktopKey, true);
    // Stored as text, so a missing value gives an empty string and counts as off. FormDestroy
    // doesn't write this one back.
    DragFullWindows = ReadStringOr(reg, QStringLiteral("DragFullWindows"), QString()) == "1";
    reg.CloseKey();

    try {
        imBody->SetAutoSize(false);
        LoadSkin(Skin);
        imBody->SetAutoSize(true);
    } catch (...) {
        // The built-in body picture stays.
    }
}

void TControlForm::FormDestroy() {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    reg.OpenKey(SettingsKey, true);
    reg.WriteBool(QStringLiteral("ShowRulers"), ShowRulers);
    reg.WriteBool(QStringLiteral("UpdateRulers"), UpdateRulers);
    reg.WriteBool(QStringLiteral("HideRemote"), HideRemote);
    reg.WriteBool(QStringLiteral("ShowHint"), ShowHint());
    reg.WriteString(QStringLiteral("Skin"), Skin);
    reg.WriteInteger(QStringLiteral("Top"), y());
    reg.WriteInteger(QStringLiteral("Left"), x());
}

void TControlForm::SetShowHint(bool on) { ShowHintOn = on; }

void TControlForm::FormShow() {
    if (!MainForm) return;
    MainForm->show();
    MainForm->raise();
}

void TControlForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as on a restore; there AppRestore
    // decides whether the frame appears.
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

void TControlForm::AppMinimize() {
    // Must be read before the hide below, which would make it false.
    FrameWasVisible = MainForm && MainForm->isVisible();
    if (MainForm) MainForm->hide();
}

void TControlForm::AppRestore() {
    if (MainForm) MainForm->setVisible(FrameWasVisible);
}

void TControlForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const bool minimized = windowState() & Qt::WindowMinimized;
    // State changes other than minimizing end here too. A repeated minimize would otherwise record
    // the hidden frame as not visible, and restoring would leave it hidden.
    if (minimized == WasMinimized) return;
    WasMinimized = minimized;
    minimized ? AppMinimize() : AppRestore();
}

void TControlForm::closeEvent(QCloseEvent* event) {
    event->accept(); // nothing can cancel the end of the program
    qApp->quit();
}

void TControlForm::mousePressEvent(QMouseEvent* event) { imBodyMouseDown(event->button()); }

bool TControlForm::event(QEvent* event) { return QWidget::event(event); }

void TControlForm::imBodyMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    // The window handle is null until the native window has been created.
    if (windowHandle()) windowHandle()->startSystemMove();
}

void TControlForm::LoadSkin(const QString&) {}
void TControlForm::sbCloseClick() {}
void TControlForm::Minimize1Click() { static_cast<TApplication*>(qApp)->Minimize(); }
void TControlForm::miAboutClick() {}
void TControlForm::Help1Click() {}
// Goes through closeEvent, which quits the application.
void TControlForm::Exit1Click() { close(); }
