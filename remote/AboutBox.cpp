#include "remote/AboutBox.h"

#include "desktop/DesktopShell.h"
#include "desktop/HelpBook.h"
#include "desktop/Windows.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A flat button that reads as a link: the address it opens is its caption.
QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none;"
                                         " padding: 0; text-align: left; }"
                                         "QPushButton:hover { text-decoration: underline; }"));
    return button;
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner, platform::Desktop& desktop, platform::HelpBook& help)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      Desktop(desktop), Help(help) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About ") + platform::ProgramTitle);
    platform::FloatAtOwnGeometry(this);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
    ProgramIcon->setAlignment(Qt::AlignTop);

    ProductName = new QLabel(platform::ProgramTitle, this);
    QFont big = ProductName->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    ProductName->setFont(big);
    Version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(ORV_VERSION)), this);
    auto* comments = new QLabel(QStringLiteral("Measures, captures, saves and prints\n"
                                               "any part of the screen."),
                                this);

    WebButton = linkButton(QUrl(QStringLiteral(ORV_WEBSITE)).host(), this);
    WebButton->setToolTip(QStringLiteral(ORV_WEBSITE));
    MailButton = linkButton(QStringLiteral(ORV_EMAIL), this);
    MailButton->setToolTip(QStringLiteral("Write to support"));

    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(ProductName);
    text->addWidget(Version);
    text->addSpacing(8);
    text->addWidget(comments);
    text->addSpacing(8);
    text->addWidget(WebButton, 0, Qt::AlignLeft);
    text->addWidget(MailButton, 0, Qt::AlignLeft);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(HelpButton);
    buttons->addWidget(OKButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(WebButton, &QPushButton::clicked, this, &TAboutBox::WebButtonClick);
    connect(MailButton, &QPushButton::clicked, this, &TAboutBox::MailButtonClick);
    connect(HelpButton, &QPushButton::clicked, this, &TAboutBox::HelpButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::WebButtonClick() {
    Desktop.openUrl(QUrl(QStringLiteral(ORV_WEBSITE)),
                    QStringLiteral("Can't execute default browser"));
}

void TAboutBox::MailButtonClick() {
    Desktop.openUrl(QUrl(QStringLiteral("mailto:" ORV_EMAIL)),
                    QStringLiteral("Can't execute default emailer"));
}

void TAboutBox::HelpButtonClick() {
    Help.showContents();
}
