#include "remote/PreferencesDialog.h"

#include "desktop/DesktopSession.h"
#include "desktop/FileDialogs.h"
#include "desktop/HelpBook.h"
#include "desktop/Screen.h"
#include "desktop/Services.h"
#include "remote/RemoteControl.h"
#include "widgets/ScopedHide.h"

#include <QCoreApplication>
#include <QStyle>
#include <memory>

namespace orv {

namespace {

// `geometry` is the place at 96 pixels per inch; denser screens get it scaled, as the font.
template <class T>
T* place(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* w = new T(caption, parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(scaleToPpi(geometry, screenPixelsPerInch()));
    return w;
}
} // namespace

PreferencesDialog::PreferencesDialog(QWidget* owner, DesktopSession& session, FileDialogs& dialogs,
                                     HelpBook& help)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_dialogs(dialogs), m_help(help) {
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(tr("ORV! Preferences"));
    session.floatAtOwnGeometry(this);
    setFont(QFont(QStringLiteral("Sans Serif"), 8));
    const int ppi = screenPixelsPerInch();
    setFixedSize(scaleToPpi(373, ppi), scaleToPpi(241, ppi));
    // The client area centred: the window manager's frame is not known before mapping.
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), primaryScreenGeometry()));

    okButton = place<QPushButton>(this, "okButton", tr("OK"), {122, 206, 75, 25});
    cancelButton = place<QPushButton>(this, "cancelButton", tr("Cancel"), {206, 206, 75, 25});
    helpButton = place<QPushButton>(this, "helpButton", tr("Help"), {290, 206, 75, 25});
    optionsBox = place<QGroupBox>(
        this, "optionsBox", QLatin1Char(' ') + tr("Options") + QLatin1Char(' '), {8, 8, 357, 185});
    hintsBox = place<QCheckBox>(optionsBox, "hintsBox", tr("Show hints"), {12, 112, 133, 17});
    hideRemoteBox = place<QCheckBox>(optionsBox, "hideRemoteBox",
                                     tr("Hide Remote Control while capture"), {12, 84, 193, 17});
    skinEdit = place<QLineEdit>(optionsBox, "skinEdit", QString(), {44, 140, 277, 21});
    skinLabel = place<QLabel>(optionsBox, "skinLabel", tr("Skin:"), {12, 144, 24, 13});
    browseSkinButton = place<QPushButton>(optionsBox, "browseSkinButton", QStringLiteral("..."),
                                          {324, 140, 21, 21});
    showRulersBox =
        place<QCheckBox>(optionsBox, "showRulersBox", tr("Show rulers"), {12, 28, 85, 17});
    updateRulersBox = place<QCheckBox>(optionsBox, "updateRulersBox",
                                       tr("Update rulers while dragging"), {40, 56, 161, 17});

    // The default sans runs wider than the layout's font: captions grow to the right
    // rather than being cut off.
    for (QWidget* w : std::initializer_list<QWidget*>{hintsBox, hideRemoteBox, showRulersBox,
                                                      updateRulersBox, skinLabel})
        w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
    // A longer caption of the skin's label (another language's) pushes the edit box's left
    // edge to the right; its right edge stays.
    const int editLeft =
        std::max(skinEdit->x(), skinLabel->geometry().right() + 1 + scaleToPpi(4, ppi));
    skinEdit->setGeometry(editLeft, skinEdit->y(), skinEdit->geometry().right() + 1 - editLeft,
                          skinEdit->height());

    for (QCheckBox* box : {hintsBox, hideRemoteBox, showRulersBox, updateRulersBox})
        box->setChecked(true);
    updateRulersBox->setEnabled(false);

    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, &PreferencesDialog::showHelp);
    browseSkinButton->setAccessibleName(tr("Browse for a skin")); // its caption is "..."
    connect(browseSkinButton, &QPushButton::clicked, this, &PreferencesDialog::browseSkin);

    // The form's buttons come first, then the group box's controls in their own order.
    QWidget* order[] = {okButton, cancelButton,     helpButton,    hintsBox,       hideRemoteBox,
                        skinEdit, browseSkinButton, showRulersBox, updateRulersBox};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    okButton->setFocus();
}

void PreferencesDialog::browseSkin() {
    const QString folder =
        skinBrowseFolder(skinEdit->text(), QCoreApplication::applicationDirPath());
    // Only bitmaps are offered, though the skin may be any picture type loadSkin reads.
    const QString chosen = m_dialogs.openPicture(this, folder, tr("Bitmaps (*.bmp *.BMP)"));
    if (!chosen.isEmpty()) skinEdit->setText(chosen);
}

void PreferencesDialog::showHelp() {
    m_help.showPreferencesPage();
}

QString skinBrowseFolder(const QString& skinPath, const QString& programFolder) {
    const QString folder = skinPath.left(skinPath.lastIndexOf(QLatin1Char('/')) + 1);
    return folder.isEmpty() ? programFolder : folder;
}

EditPreferences::EditPreferences(Services& services, RemoteControl& remote, QWidget& frame)
    : m_services(services), m_remote(remote), m_frame(frame) {}

void EditPreferences::run() {
    const ScopedHide hidden(m_frame); // first: it ends after the dialog is gone
    const auto dialog = std::make_unique<PreferencesDialog>(
        &m_remote, m_services.session, m_services.fileDialogs, m_services.help);
    const bool dragFullWindows = m_remote.dragFullWindows();
    dialog->showRulersBox->setChecked(m_remote.showRulers());
    // The system drags whole windows: the rulers follow anyway, so the choice is moot.
    dialog->updateRulersBox->setChecked(dragFullWindows || m_remote.updateRulers());
    dialog->updateRulersBox->setEnabled(!dragFullWindows);
    dialog->hideRemoteBox->setChecked(m_remote.hideRemote());
    dialog->hintsBox->setChecked(m_remote.showHint());
    dialog->skinEdit->setText(m_remote.skin());

    if (dialog->exec() != QDialog::Accepted) return;

    m_remote.setShowRulers(dialog->showRulersBox->isChecked());
    if (!dragFullWindows) m_remote.setUpdateRulers(dialog->updateRulersBox->isChecked());
    m_remote.setShowHint(dialog->hintsBox->isChecked());
    m_remote.setHideRemote(dialog->hideRemoteBox->isChecked());
    // Read on every OK, so a file changed on disk takes effect. A picture that cannot
    // be read keeps the skin in use and its path, without a message.
    try {
        m_remote.loadSkin(dialog->skinEdit->text());
        m_remote.setSkin(dialog->skinEdit->text());
    } catch (...) {
    }
}

} // namespace orv
