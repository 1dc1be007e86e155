#include "remote/PreferencesDialog.h"

#include "desktop/FileDialogs.h"
#include "desktop/HelpBook.h"
#include "desktop/Screen.h"
#include "desktop/Services.h"
#include "desktop/Windows.h"
#include "remote/RemoteControl.h"
#include "widgets/ScopedHide.h"

#include <QCoreApplication>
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

TOptionsForm::TOptionsForm(QWidget* owner, platform::FileDialogs& dialogs, platform::HelpBook& help)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      Dialogs(dialogs), Help(help) {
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
    const QString chosen = Dialogs.openPicture(this, folder, PictureFilter);
    if (!chosen.isEmpty()) edSkin->setText(chosen);
}

void TOptionsForm::Button3Click() {
    Help.showPreferencesPage();
}

QString SkinBrowseFolder(const QString& skinPath, const QString& programFolder) {
    const QString folder = skinPath.left(skinPath.lastIndexOf(QLatin1Char('/')) + 1);
    return folder.isEmpty() ? programFolder : folder;
}

EditPreferences::EditPreferences(platform::Services& services, TControlForm& remote, QWidget& frame)
    : Services(services), Remote(remote), Frame(frame) {}

void EditPreferences::run() {
    const platform::ScopedHide hidden(Frame); // first: it ends after the dialog is gone
    const auto dialog =
        std::make_unique<TOptionsForm>(&Remote, Services.fileDialogs, Services.help);
    const bool dragFullWindows = Remote.dragFullWindows();
    dialog->cbShowRulers->setChecked(Remote.showRulers());
    // The system drags whole windows: the rulers follow anyway, so the choice is moot.
    dialog->cbUpdateRulers->setChecked(dragFullWindows || Remote.updateRulers());
    dialog->cbUpdateRulers->setEnabled(!dragFullWindows);
    dialog->cbHide->setChecked(Remote.hideRemote());
    dialog->cbHints->setChecked(Remote.ShowHint());
    dialog->edSkin->setText(Remote.skin());

    if (dialog->exec() != QDialog::Accepted) return;

    Remote.setShowRulers(dialog->cbShowRulers->isChecked());
    if (!dragFullWindows) Remote.setUpdateRulers(dialog->cbUpdateRulers->isChecked());
    Remote.SetShowHint(dialog->cbHints->isChecked());
    Remote.setHideRemote(dialog->cbHide->isChecked());
    // Read on every OK, so a file changed on disk takes effect. A picture that cannot
    // be read keeps the skin in use and its path, without a message.
    try {
        Remote.LoadSkin(dialog->edSkin->text());
        Remote.setSkin(dialog->edSkin->text());
    } catch (...) {
    }
}
