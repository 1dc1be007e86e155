#include "print/PrintPreview.h"

#include "core/Exception.h"
#include "core/Numbers.h"
#include "desktop/DesktopSession.h"
#include "desktop/Guard.h"
#include "desktop/Screen.h"
#include "print/NumberForms.h"
#include "print/Printer.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <algorithm>
#include <initializer_list>

namespace orv {

namespace {

constexpr int panel2Width = 155;
constexpr int statusBarHeight = 19;
constexpr int panel3Inset = 9; // border width 8 and the one-pixel bevel

// The sunken frame of a panel or a status panel: shadow above and left, light below and right.
void drawSunken(QPainter& p, const QRect& r, const QPalette& palette) {
    p.setPen(palette.color(QPalette::Dark));
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(palette.color(QPalette::Light));
    p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
    p.drawLine(r.left() + 1, r.bottom(), r.right(), r.bottom());
}

// previewPanel: a plain panel with a lowered inner bevel inside its 8-pixel border.
class BevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawSunken(p, rect().adjusted(8, 8, -9, -9), palette());
    }
};

// Places and sizes are laid out at 96 pixels per inch; denser screens scale them as the font.
int scaled(int v) {
    return scaleToPpi(v, screenPixelsPerInch());
}
QRect scaled(const QRect& r) {
    return scaleToPpi(r, screenPixelsPerInch());
}

QLabel* label(const QString& text, QWidget* parent, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(scaled(x), scaled(y));
    l->adjustSize();
    return l;
}

} // namespace

StatusBar::StatusBar(QWidget* parent, int panels) : QWidget(parent), m_panels(panels) {}

void StatusBar::setPanelText(int index, const QString& text) {
    m_panels[index].text = text;
    // What a screen reader reads of it: the panels' texts, as they show.
    QStringList texts;
    for (const Panel& panel : m_panels)
        if (!panel.text.isEmpty()) texts << panel.text;
    setAccessibleName(texts.join(QStringLiteral(", ")));
    update();
}

void StatusBar::setPanelWidth(int index, int width) {
    m_panels[index].width = width;
    update();
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int x = 0;
    for (size_t i = 0; i < m_panels.size(); ++i) {
        const bool last = i + 1 == m_panels.size();
        const QRect r(x, 2, last ? width() - x : m_panels[i].width, height() - 2);
        drawSunken(p, r, palette());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   m_panels[i].text);
        x += m_panels[i].width + 2;
    }
}

void StatusBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

PrintPreview::PrintPreview(QWidget* owner, const QImage& capture, Printing& printing,
                           DesktopShell& desktop, DesktopSession& session)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      m_printing(printing), m_desktop(desktop), m_session(session), m_capture(capture) {
    setWindowTitle(tr("ORV! Print Preview"));
    m_session.floatAtOwnGeometry(this);
    // Arial's metrics, closest to the narrow system font the side panel's 155 pixels were
    // laid out for; the default sans is too wide for "Print color background".
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    setMinimumSize(scaled(minWidth) - frameWidth, scaled(minHeight) - frameHeight);

    settingsPanel = new QWidget(this);
    printButton = new QPushButton(tr("Print"), settingsPanel);
    printButton->setGeometry(scaled({40, 8, 75, 25}));
    printButton->setDefault(true);
    setupButton = new QPushButton(tr("Setup..."), settingsPanel);
    setupButton->setGeometry(scaled({40, 40, 75, 25}));
    closeButton = new QPushButton(tr("Close"), settingsPanel);
    closeButton->setGeometry(scaled({40, 72, 75, 25}));

    settingsBox =
        new QGroupBox(QLatin1Char(' ') + tr("Settings") + QLatin1Char(' '), settingsPanel);
    settingsBox->setGeometry(scaled({8, 106, 139, 214}));
    unitsLabel = label(tr("Units:"), settingsBox, 8, 27);
    unitsCombo = new QComboBox(settingsBox);
    unitsCombo->setEditable(true);
    unitsCombo->setInsertPolicy(QComboBox::NoInsert);
    // Qt's inline completer would turn a typed "m" into "mm": the unit is what was typed.
    unitsCombo->setCompleter(nullptr);
    unitsCombo->addItems({tr("inches"), QStringLiteral("mm")}); // any unit but "mm" is inches
    unitsCombo->setGeometry(scaled({48, 22, 82, 22}));
    centerVerticallyBox = new QCheckBox(tr("Center vertically"), settingsBox);
    centerVerticallyBox->setGeometry(scaled({7, 52, 130, 19}));
    centerHorizontallyBox = new QCheckBox(tr("Center horizontally"), settingsBox);
    centerHorizontallyBox->setGeometry(scaled({7, 74, 130, 19}));
    topLabel = label(tr("Top:"), settingsBox, 8, 105);
    topOffsetEdit = new QLineEdit(QStringLiteral("0"), settingsBox);
    topOffsetEdit->setGeometry(scaled({48, 100, 46, 22}));
    topUnitsLabel = label(tr("inches"), settingsBox, 98, 105);
    leftLabel = label(tr("Left:"), settingsBox, 8, 131);
    leftOffsetEdit = new QLineEdit(QStringLiteral("0"), settingsBox);
    leftOffsetEdit->setGeometry(scaled({48, 126, 46, 22}));
    leftUnitsLabel = label(tr("inches"), settingsBox, 98, 131);
    backgroundBox = new QCheckBox(tr("Print color background"), settingsBox);
    backgroundBox->setGeometry(scaled({7, 154, 130, 19}));
    backgroundBox->setEnabled(false); // offered, never used
    copiesLabel = label(tr("Copies:"), settingsBox, 8, 185);
    copiesSpin = new QSpinBox(settingsBox);
    copiesSpin->setRange(1, 100);
    copiesSpin->setValue(1);
    copiesSpin->setGeometry(scaled({48, 180, 46, 22}));
    for (QLabel* l : {topUnitsLabel, leftUnitsLabel})
        l->resize(scaled(36), l->height()); // room for "inches" whatever the unit shows
    // Captions longer than the English ones (another language's) push the column of fields
    // to the right, which narrows the fields and keeps their right edges.
    int fieldsLeft = scaled(48);
    for (QLabel* l : {unitsLabel, topLabel, leftLabel, copiesLabel})
        fieldsLeft = std::max(fieldsLeft, l->geometry().right() + 1 + scaled(2));
    for (QWidget* field :
         std::initializer_list<QWidget*>{unitsCombo, topOffsetEdit, leftOffsetEdit, copiesSpin})
        field->setGeometry(fieldsLeft, field->y(), field->geometry().right() + 1 - fieldsLeft,
                           field->height());

    // The edits, the box and the spin box are named by their labels.
    unitsLabel->setBuddy(unitsCombo);
    unitsCombo->lineEdit()->setAccessibleName(unitsLabel->text());
    topLabel->setBuddy(topOffsetEdit);
    leftLabel->setBuddy(leftOffsetEdit);
    copiesLabel->setBuddy(copiesSpin);

    previewPanel = new BevelPanel(this);
    preview = new PaintBox(previewPanel);
    preview->setAccessibleName(tr("Page preview"));
    preview->setAccessibleDescription(
        tr("The paper, its printable area and the capture where it will print"));
    connect(preview, &PaintBox::paint, this, &PrintPreview::drawPage);
    statusBar = new StatusBar(this, 2);
    connect(statusBar, &StatusBar::doubleClicked, this, &PrintPreview::setUpPrinter);

    setTabOrder(printButton, setupButton);
    setTabOrder(setupButton, closeButton);
    setTabOrder(closeButton, unitsCombo);
    setTabOrder(unitsCombo, centerVerticallyBox);
    setTabOrder(centerVerticallyBox, centerHorizontallyBox);
    setTabOrder(centerHorizontallyBox, topOffsetEdit);
    setTabOrder(topOffsetEdit, leftOffsetEdit);
    setTabOrder(leftOffsetEdit, backgroundBox);
    setTabOrder(backgroundBox, copiesSpin);

    setOuterBounds(0, 0, scaled(PrintSettingsFile::designWidth),
                   scaled(PrintSettingsFile::designHeight));
    applySettings();
    bind(); // after loading: setting the boxes there must not count as the user's changes
}

// The settings file is written however the dialog goes; a failure is reported here, since
// nothing may leave a destructor.
PrintPreview::~PrintPreview() {
    runGuarded(m_desktop, [this] { storeSettings(); });
}

void PrintPreview::bind() {
    for (QCheckBox* box : {centerVerticallyBox, centerHorizontallyBox})
        connect(box, &QCheckBox::toggled, this, &PrintPreview::placementChanged);
    for (QLineEdit* box : {topOffsetEdit, leftOffsetEdit})
        connect(box, &QLineEdit::textChanged, this, &PrintPreview::placementChanged);
    connect(unitsCombo, &QComboBox::editTextChanged, this, &PrintPreview::unitsChanged);
    connect(setupButton, &QPushButton::clicked, this, &PrintPreview::setUpPrinter);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The result is set before printing. A job that failed keeps the dialog open, so the
    // user loses nothing and may try again.
    connect(printButton, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        print(); // a failure leaves before the dialog closes
        done(QDialog::Accepted);
    });
}

void PrintPreview::setOuterBounds(int left, int top, int width, int height) {
    move(left, top);
    resize(width - frameWidth, height - frameHeight);
    arrangeComponents();
}

// The designed alignment: settingsPanel on the right, the status bar at the bottom, previewPanel
// and its paint box filling the rest.
void PrintPreview::arrangeComponents() {
    const int w = width(), h = height() - scaled(statusBarHeight), side = scaled(panel2Width);
    statusBar->setGeometry(0, h, w, scaled(statusBarHeight));
    settingsPanel->setGeometry(w - side, 0, side, h);
    previewPanel->setGeometry(0, 0, w - side, h);
    preview->setGeometry(panel3Inset, panel3Inset, previewPanel->width() - 2 * panel3Inset,
                         h - 2 * panel3Inset);
}

void PrintPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    arrangeComponents();
    fitPreview();
}

void PrintPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt delivers the first size notification before the window counts as shown.
    if (!event->spontaneous()) fitPreview();
}

void PrintPreview::applySettings() {
    m_updating = false;
    loadPrintSettings();
    showPrinterName();
    m_pageBitmap = QImage();
    updatePrinterInfo();
    if (!m_settings.inches) {
        unitsCombo->setCurrentIndex(1);
        topUnitsLabel->setText(unitsCombo->currentText());
        leftUnitsLabel->setText(unitsCombo->currentText());
    }
}

void PrintPreview::showPrinterName() {
    const QString text =
        QStringLiteral("   ") + tr("Printer: %1").arg(m_printing.current().printerName());
    statusBar->setPanelText(0, text);
    statusBar->setPanelWidth(0, rnd(1.1 * statusBar->fontMetrics().horizontalAdvance(text)));
}

// The minimum size is the window's own, so no resize can go below it.
void PrintPreview::fitPreview() {
    if (!isActive()) return;
    updatePrinterInfo();
    drawPreview();
}

void PrintPreview::storeSettings() {
    savePrintSettings();
    m_pageBitmap = QImage();
}

void PrintPreview::loadPrintSettings() {
    const IniFile ini(printSettingsPath());
    const PrintSettingsFile file = PrintSettingsFile::load(
        ini, primaryScreenGeometry(), QLocale::system(),
        {scaled(PrintSettingsFile::designWidth), scaled(PrintSettingsFile::designHeight)});
    m_settings = file.settings;
    leftOffsetEdit->setText(file.texts.x);
    topOffsetEdit->setText(file.texts.y);
    // Bounds stored by another screen, by a maximized window or by hand may not fit this one.
    const QRect bounds = fitBounds(file.left, file.top, file.width, file.height,
                                   availableAreaAt({file.left, file.top}), {minWidth, minHeight});
    setOuterBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    centerVerticallyBox->setChecked(m_settings.centerVert);
    centerHorizontallyBox->setChecked(m_settings.centerHorz);
    if (!m_settings.inches) {
        topUnitsLabel->setText(QStringLiteral("mm"));
        leftUnitsLabel->setText(QStringLiteral("mm"));
    }
}

void PrintPreview::savePrintSettings() {
    PrintSettingsFile file;
    file.settings = m_settings;
    file.settings.centerVert = centerVerticallyBox->isChecked();
    file.settings.centerHorz = centerHorizontallyBox->isChecked();
    const QPoint corner = m_session.framePosition(this);
    file.left = corner.x();
    file.top = corner.y();
    file.width = outerWidth();
    file.height = outerHeight();
    IniFile ini(printSettingsPath());
    file.save(ini, QLocale::system());
}

void PrintPreview::readPrinterMetrics() {
    m_metrics = metricsOf(m_printing.current());
}

void PrintPreview::updatePrinterInfo() {
    readPrinterMetrics();
    statusBar->setPanelText(1, paperSizeText(m_metrics, m_settings.inches, QLocale::system()));
    m_previewScale = fitScale(preview->width(), preview->height(), m_metrics);
    m_pageBitmap = QImage(pageBitmapSize(m_metrics, m_previewScale), QImage::Format_RGB32);
    preview->update(); // the background: drawPage paints it
}

IntRect PrintPreview::computeImageRect(double s, int pageW, int pageH) {
    m_settings.centerHorz = centerHorizontallyBox->isChecked();
    m_settings.centerVert = centerVerticallyBox->isChecked();
    return imageRectOnPage(m_settings, m_metrics, screenPixelsPerInch(), m_capture.size(), s, pageW,
                           pageH, leftOffsetEdit->text(), topOffsetEdit->text(), QLocale::system());
}

void PrintPreview::drawPreview() {
    if (m_pageBitmap.isNull()) return; // a printer that reports no paper: nothing to show
    m_pageBitmap.fill(Qt::white);
    QPainter p(&m_pageBitmap);
    QPen dotted(QColor(0, 128, 0), 1);
    dotted.setDashPattern({1, 1});
    p.setPen(dotted);
    p.setBrush(Qt::white);
    const IntRect outline = printableOutline(m_metrics, m_previewScale);
    // Right and bottom exclusive: a one-pixel pen covers both ends of the given size.
    p.drawRect(outline.left, outline.top, outline.width() - 1, outline.height() - 1);
    const IntRect r = computeImageRect(m_previewScale, m_pageBitmap.width(), m_pageBitmap.height());
    p.drawImage(QRect(r.left, r.top, r.width(), r.height()), m_capture);
    p.end();
    preview->update();
}

void PrintPreview::drawPage(QPainter& canvas, const QRect& clip) {
    canvas.fillRect(clip, palette().color(QPalette::Dark));
    canvas.setPen(Qt::black);
    const int w = preview->width(), h = preview->height();
    canvas.drawLine(0, h, 0, 0);
    canvas.drawLine(0, 0, w, 0);
    canvas.drawImage(pagePosition(w, h, m_pageBitmap.size()), m_pageBitmap);
}

void PrintPreview::placementChanged() {
    redrawPlacement();
}

// A placement box changed: the page shows the new place, unless the unit switch itself
// is rewriting the boxes.
void PrintPreview::redrawPlacement() {
    if (isActive() && !m_updating) drawPreview();
}

void PrintPreview::unitsChanged() {
    const QString unit = unitsCombo->currentText();
    topUnitsLabel->setText(unit);
    leftUnitsLabel->setText(unit);
    m_settings.inches = unit != QStringLiteral("mm");
    statusBar->setPanelText(1, paperSizeText(m_metrics, m_settings.inches, QLocale::system()));
    m_updating = true;
    const auto done = qScopeGuard([this] { m_updating = false; });
    const OffsetTexts texts = unitSwitchTexts(m_settings.offsetX, m_settings.offsetY,
                                              m_settings.inches, QLocale::system());
    topOffsetEdit->setText(texts.y);
    leftOffsetEdit->setText(texts.x);
}

void PrintPreview::setUpPrinter() {
    if (!m_printing.setup(this)) return;
    showPrinterName(); // another printer may have been chosen
    updatePrinterInfo();
    drawPreview();
}

void PrintPreview::print() {
    const QImage copy = m_capture.convertToFormat(QImage::Format_RGB888);
    QPrinter& printer = m_printing.current();
    printer.setDocName(QString());
    printer.setFullPage(false); // the canvas starts at the printable area
    printer.setCopyCount(copiesSpin->value());
    QPainter canvas;
    if (!canvas.begin(&printer))
        throw Exception(tr("Unable to print on %1").arg(printer.printerName()));
    const IntRect r = computeImageRect(1, m_metrics.pw, m_metrics.ph);
    // Whole printer dots per pixel and no smoothing keep a screen capture crisp; without the
    // lossless hint the PDF that CUPS receives would hold the picture as JPEG.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.setRenderHint(QPainter::LosslessImageRendering, true);
    canvas.drawImage(QRect(r.left - m_metrics.pox, r.top - m_metrics.poy, r.width(), r.height()),
                     copy);
    if (!canvas.end()) throw Exception(tr("Unable to print on %1").arg(printer.printerName()));
    if (const QString refusal = jobRefusal(printer); !refusal.isEmpty())
        throw Exception(tr("Unable to print on %1: %2").arg(printer.printerName(), refusal));
}

} // namespace orv
