/*
 * Builds a fixed-size about dialog in its constructor and wires its buttons to small handlers. The
 * two link-like buttons hand a web or mail address to the desktop shell, the help button opens the
 * help's contents, and OK closes the dialog. The shell and the help are kept as references and
 * must outlive the box, while the session is used only during construction.
 */
#include "remote/AboutBox.h"

#include "desktop/DesktopSession.h"
#include "desktop/DesktopShell.h"
#include "desktop/HelpBook.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

namespace {

// A flat button that reads as a link: the address it opens is its caption.
QPushButton* linkButton(const QString& text, QWidget* parent) {
    // Sets only the look; the caller connects clicked to what the link should do.
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // palette(link) takes the colour from the current palette, so the text follows the desktop's
    // theme.
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none;"
                                         " padding: 0; text-align: left; }"
                                         "QPushButton:hover { text-decoration: underline; }"));
    return button;
}

} // namespace

// CustomizeWindowHint turns off the default window decorations, so the title and the close button
// have to be asked for by name.
AboutBox::AboutBox(QWidget* owner, DesktopSession& session, DesktopShell& desktop, HelpBook& help)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_desktop(desktop), m_help(help) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About %1").arg(programTitle));
    session.floatAtOwnGeometry(this);

    programIcon = new QLabel(this);
    programIcon->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
    programIcon->setAccessibleName(tr("%1 logo").arg(programTitle));
    programIcon->setAlignment(Qt::AlignTop);

    productName = new QLabel(programTitle, this);
    QFont big = productName->font();
    // Relative to the default font, so a 10 point font gives a 20 point name and larger user fonts
    // scale along.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    productName->setFont(big);
    version = new QLabel(tr("Version %1").arg(QStringLiteral(ORV_VERSION)), this);
    auto* comments = new QLabel(tr("Measures, captures, saves and prints\n"
                                   "any part of the screen."),
                                this);

    // The caption shows the host alone, without scheme or path; the tooltip holds the full
    // address.
    webButton = linkButton(QUrl(QStringLiteral(ORV_WEBSITE)).host(), this);
    webButton->setToolTip(QStringLiteral(ORV_WEBSITE));
    mailButton = linkButton(QStringLiteral(ORV_EMAIL), this);
    mailButton->setToolTip(tr("Write to support"));

    helpButton = new QPushButton(tr("&Help"), this);
    okButton = new QPushButton(tr("OK"), this);
    // Enter presses OK unless another button has the focus.
    okButton->setDefault(true);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(productName);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(comments);
    text->addSpacing(8);
    // Aligning left keeps each link as wide as its text. Without it the button would fill the row,
    // and clicks on the empty space beside it would open the address.
    text->addWidget(webButton, 0, Qt::AlignLeft);
    text->addWidget(mailButton, 0, Qt::AlignLeft);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(programIcon, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    // The stretch takes up the spare width and pushes both buttons to the right.
    buttons->addStretch(1);
    buttons->addWidget(helpButton);
    buttons->addWidget(okButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog takes the size its contents need and the user cannot resize it, so longer
    // translations widen it by themselves.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(webButton, &QPushButton::clicked, this, &AboutBox::openWebSite);
    connect(mailButton, &QPushButton::clicked, this, &AboutBox::writeMail);
    connect(helpButton, &QPushButton::clicked, this, &AboutBox::showHelp);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::openWebSite() {
    m_desktop.openUrl(QUrl(QStringLiteral(ORV_WEBSITE)), tr("Can't execute default browser"));
}

void AboutBox::writeMail() {
    // The two literals are joined at compile time, so ORV_EMAIL must be defined as a quoted
    // string.
    m_desktop.openUrl(QUrl(QStringLiteral("mailto:" ORV_EMAIL)),
                      tr("Can't execute default emailer"));
}

void AboutBox::showHelp() {
    m_help.showContents();
}

} // namespace orv
