#include "remote/OptionsUnit.h"

#include "app/Application.h"
#include "frame/MainUnit.h"
#include "platform/FileDialogs.h"
#include "platform/Help.h"
#include "platform/Screen.h"
#include "platform/X11.h"
#include "remote/ControlUnit.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QStyle>
#include <memory>

namespace {
// Only bitmaps are offered, though the skin may be any picture type LoadSkin reads.
const QString PictureFilter = QStringLiteral("Bitmaps (*.bmp *.BMP)");

// `geometry` is the place at 96 pixels per inch; denser screens get it scaled, as the font.
template <class T>
T* place(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* w = new T(caption, parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(platform::ScaleToPpi(geometry, platform::ScreenPixelsPerInch()));
    return w;
}
} // namespace

TOptionsForm::TOptionsForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("ORV! Preferences"));
    platform::FloatAtOwnGeometry(this);
    setFont(QFont(QStringLiteral("Sans Serif"), 8));
    const int ppi = platform::ScreenPixelsPerInch();
    setFixedSize(platform::ScaleToPpi(373, ppi), platform::ScaleToPpi(241, ppi));
    // The client area centred: the window manager's frame is not known before mapping.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    platform::PrimaryScreenGeometry()));

    Button1 = place<QPushButton>(this, "Button1", QStringLiteral("OK"), {122, 206, 75, 25});
    Button2 = place<QPushButton>(this, "Button2", QStringLiteral("Cancel"), {206, 206, 75, 25});
    Button3 = place<QPushButton>(this, "Button3", QStringLiteral("Help"), {290, 206, 75, 25});
    GroupBox2 = place<QGroupBox>(this, "GroupBox2", QStringLiteral(" Options "), {8, 8, 357, 185});
    cbHints =
        place<QCheckBox>(GroupBox2, "cbHints", QStringLiteral("Show hints"), {12, 112, 133, 17});
    cbHide =
        place<QCheckBox>(GroupBox2, "cbHide", QStringLiteral("Hide Remote Control while capture"),
                         {12, 84, 193, 17});
    edSkin = place<QLineEdit>(GroupBox2, "edSkin", QString(), {44, 140, 277, 21});
    Label1 = place<QLabel>(GroupBox2, "Label1", QStringLiteral("Skin:"), {12, 144, 24, 13});
    Button4 = place<QPushButton>(GroupBox2, "Button4", QStringLiteral("..."), {324, 140, 21, 21});
    cbShowRulers = place<QCheckBox>(GroupBox2, "cbShowRulers", QStringLiteral("Show rulers"),
                                    {12, 28, 85, 17});
    cbUpdateRulers =
        place<QCheckBox>(GroupBox2, "cbUpdateRulers",
                         QStringLiteral("Update rulers while dragging"), {40, 56, 161, 17});

    // The default sans runs wider than the layout's font: captions grow to the right
    // rather than being cut off.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbHints, cbHide, cbShowRulers, cbUpdateRulers, Label1})
        w->resize(std::max(w->width(), w->sizeHint().width()), w->height());

    for (QCheckBox* box : {cbHints, cbHide, cbShowRulers, cbUpdateRulers})
        box->setChecked(true);
    cbUpdateRulers->setEnabled(false);

    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TOptionsForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TOptionsForm::Button4Click);

    // The form's buttons come first, then the group box's controls in their own order.
    QWidget* order[] = {Button1, Button2, Button3,      cbHints,       cbHide,
                        edSkin,  Button4, cbShowRulers, cbUpdateRulers};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    Button1->setFocus();
}

void TOptionsForm::Button4Click() {
    const QString folder = SkinBrowseFolder(edSkin->text(), QCoreApplication::applicationDirPath());
    const QString chosen = platform::fileDialogs().OpenPicture(this, folder, PictureFilter);
    if (!chosen.isEmpty()) edSkin->setText(chosen);
}

void TOptionsForm::Button3Click() {
    HelpCommand(HELP_CONTEXT, 110);
}

QString SkinBrowseFolder(const QString& skinPath, const QString& programFolder) {
    const QString folder = skinPath.left(skinPath.lastIndexOf(QLatin1Char('/')) + 1);
    return folder.isEmpty() ? programFolder : folder;
}

void TControlForm::sbPreferencesClick() {
    const bool frameWasVisible = MainForm && MainForm->isVisible();
    if (MainForm) MainForm->hide();
    // Runs after the dialog is gone, however this ends.
    const auto restore = qScopeGuard([&] {
        if (MainForm) MainForm->setVisible(frameWasVisible);
    });
    const auto dialog = std::make_unique<TOptionsForm>(this);
    dialog->cbShowRulers->setChecked(ShowRulers);
    // The system drags whole windows: the rulers follow anyway, so the choice is moot.
    dialog->cbUpdateRulers->setChecked(DragFullWindows || UpdateRulers);
    dialog->cbUpdateRulers->setEnabled(!DragFullWindows);
    dialog->cbHide->setChecked(HideRemote);
    dialog->cbHints->setChecked(ShowHint());
    dialog->edSkin->setText(Skin);

    if (dialog->exec() != QDialog::Accepted) return;

    ShowRulers = dialog->cbShowRulers->isChecked();
    if (!DragFullWindows) {
        UpdateRulers = dialog->cbUpdateRulers->isChecked();
        if (MainForm) MainForm->UpdateDragMode();
    }
    SetShowHint(dialog->cbHints->isChecked());
    HideRemote = dialog->cbHide->isChecked();
    // Read on every OK, so a file changed on disk takes effect. A picture that cannot
    // be read keeps the skin in use and its path, without a message.
    try {
        LoadSkin(dialog->edSkin->text());
        Skin = dialog->edSkin->text();
    } catch (...) {
    }
}
