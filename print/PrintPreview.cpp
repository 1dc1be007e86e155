#include "print/PrintPreview.h"

#include "core/Exception.h"
#include "core/Numbers.h"
#include "desktop/Guard.h"
#include "desktop/Screen.h"
#include "desktop/Windows.h"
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

namespace {

constexpr int Panel2Width = 155;
constexpr int StatusBarHeight = 19;
constexpr int Panel3Inset = 9; // border width 8 and the one-pixel bevel

// The sunken frame of a panel or a status panel: shadow above and left, light below and right.
void drawSunken(QPainter& p, const QRect& r, const QPalette& palette) {
    p.setPen(palette.color(QPalette::Dark));
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(palette.color(QPalette::Light));
    p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
    p.drawLine(r.left() + 1, r.bottom(), r.right(), r.bottom());
}

// Panel3: a plain panel with a lowered inner bevel inside its 8-pixel border.
class TBevelPanel : public QWidget {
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
    return platform::ScaleToPpi(v, platform::ScreenPixelsPerInch());
}
QRect scaled(const QRect& r) {
    return platform::ScaleToPpi(r, platform::ScreenPixelsPerInch());
}

QLabel* label(const QString& text, QWidget* parent, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(scaled(x), scaled(y));
    l->adjustSize();
    return l;
}

} // namespace

TStatusBar::TStatusBar(QWidget* parent, int panels) : QWidget(parent), Panels(panels) {}

void TStatusBar::SetPanelText(int index, const QString& text) {
    Panels[index].Text = text;
    update();
}

void TStatusBar::SetPanelWidth(int index, int width) {
    Panels[index].Width = width;
    update();
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int x = 0;
    for (size_t i = 0; i < Panels.size(); ++i) {
        const bool last = i + 1 == Panels.size();
        const QRect r(x, 2, last ? width() - x : Panels[i].Width, height() - 2);
        drawSunken(p, r, palette());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   Panels[i].Text);
        x += Panels[i].Width + 2;
    }
}

void TStatusBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

TPreviewForm::TPreviewForm(QWidget* owner, const QImage& capture, platform::Printing& printing,
                           platform::Desktop& desktop)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      Printing(printing), Desktop(desktop), Capture(capture) {
    setWindowTitle(QStringLiteral("ORV! Print Preview"));
    platform::FloatAtOwnGeometry(this);
    // Arial's metrics, closest to the narrow system font the side panel's 155 pixels were
    // laid out for; the default sans is too wide for "Print color background".
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    setMinimumSize(scaled(MinWidth) - FrameWidth, scaled(MinHeight) - FrameHeight);

    Panel2 = new QWidget(this);
    btPrint = new QPushButton(QStringLiteral("Print"), Panel2);
    btPrint->setGeometry(scaled({40, 8, 75, 25}));
    btPrint->setDefault(true);
    btPrinterSetup = new QPushButton(QStringLiteral("Setup..."), Panel2);
    btPrinterSetup->setGeometry(scaled({40, 40, 75, 25}));
    btClose = new QPushButton(QStringLiteral("Close"), Panel2);
    btClose->setGeometry(scaled({40, 72, 75, 25}));

    GroupBox1 = new QGroupBox(QStringLiteral(" Settings "), Panel2);
    GroupBox1->setGeometry(scaled({8, 106, 139, 214}));
    Label7 = label(QStringLiteral("Units:"), GroupBox1, 8, 27);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Qt's inline completer would turn a typed "m" into "mm": the unit is what was typed.
    ComboBox1->setCompleter(nullptr);
    ComboBox1->addItems({QStringLiteral("inches"), QStringLiteral("mm")});
    ComboBox1->setGeometry(scaled({48, 22, 82, 22}));
    cbCenterVert = new QCheckBox(QStringLiteral("Center vertically"), GroupBox1);
    cbCenterVert->setGeometry(scaled({7, 52, 130, 19}));
    cbCenterHorz = new QCheckBox(QStringLiteral("Center horizontally"), GroupBox1);
    cbCenterHorz->setGeometry(scaled({7, 74, 130, 19}));
    Label1 = label(QStringLiteral("Top:"), GroupBox1, 8, 105);
    edYOffset = new QLineEdit(QStringLiteral("0"), GroupBox1);
    edYOffset->setGeometry(scaled({48, 100, 46, 22}));
    lbTopUnits = label(QStringLiteral("inches"), GroupBox1, 98, 105);
    Label2 = label(QStringLiteral("Left:"), GroupBox1, 8, 131);
    edXOffset = new QLineEdit(QStringLiteral("0"), GroupBox1);
    edXOffset->setGeometry(scaled({48, 126, 46, 22}));
    lbLeftUnits = label(QStringLiteral("inches"), GroupBox1, 98, 131);
    cbBackground = new QCheckBox(QStringLiteral("Print color background"), GroupBox1);
    cbBackground->setGeometry(scaled({7, 154, 130, 19}));
    cbBackground->setEnabled(false); // offered, never used
    Label4 = label(QStringLiteral("Copies:"), GroupBox1, 8, 185);
    SpinEdit1 = new QSpinBox(GroupBox1);
    SpinEdit1->setRange(1, 100);
    SpinEdit1->setValue(1);
    SpinEdit1->setGeometry(scaled({48, 180, 46, 22}));
    for (QLabel* l : {lbTopUnits, lbLeftUnits})
        l->resize(scaled(36), l->height()); // room for "inches" whatever the unit shows

    Panel3 = new TBevelPanel(this);
    PaintBox1 = new TPaintBox(Panel3);
    connect(PaintBox1, &TPaintBox::paint, this, &TPreviewForm::FormPaint);
    StatusBar1 = new TStatusBar(this, 2);
    connect(StatusBar1, &TStatusBar::doubleClicked, this, &TPreviewForm::btPrinterSetupClick);

    setTabOrder(btPrint, btPrinterSetup);
    setTabOrder(btPrinterSetup, btClose);
    setTabOrder(btClose, ComboBox1);
    setTabOrder(ComboBox1, cbCenterVert);
    setTabOrder(cbCenterVert, cbCenterHorz);
    setTabOrder(cbCenterHorz, edYOffset);
    setTabOrder(edYOffset, edXOffset);
    setTabOrder(edXOffset, cbBackground);
    setTabOrder(cbBackground, SpinEdit1);

    setOuterBounds(0, 0, scaled(PrintSettingsFile::DesignWidth),
                   scaled(PrintSettingsFile::DesignHeight));
    FormCreate();
    bind(); // after loading: setting the boxes there must not count as the user's changes
}

// The settings file is written however the dialog goes; a failure is reported here, since
// nothing may leave a destructor.
TPreviewForm::~TPreviewForm() {
    RunGuarded(Desktop, [this] { FormDestroy(); });
}

void TPreviewForm::bind() {
    for (QCheckBox* box : {cbCenterVert, cbCenterHorz})
        connect(box, &QCheckBox::toggled, this, &TPreviewForm::cbCenterVertClick);
    for (QLineEdit* box : {edYOffset, edXOffset})
        connect(box, &QLineEdit::textChanged, this, &TPreviewForm::cbCenterVertClick);
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TPreviewForm::ComboBox1Change);
    connect(btPrinterSetup, &QPushButton::clicked, this, &TPreviewForm::btPrinterSetupClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // The result is set before printing. A job that failed keeps the dialog open, so the
    // user loses nothing and may try again.
    connect(btPrint, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        btPrintClick(); // a failure leaves before the dialog closes
        done(QDialog::Accepted);
    });
}

void TPreviewForm::setOuterBounds(int left, int top, int width, int height) {
    move(left, top);
    resize(width - FrameWidth, height - FrameHeight);
    arrangeComponents();
}

// The designed alignment: Panel2 on the right, the status bar at the bottom, Panel3 and
// its paint box filling the rest.
void TPreviewForm::arrangeComponents() {
    const int w = width(), h = height() - scaled(StatusBarHeight), side = scaled(Panel2Width);
    StatusBar1->setGeometry(0, h, w, scaled(StatusBarHeight));
    Panel2->setGeometry(w - side, 0, side, h);
    Panel3->setGeometry(0, 0, w - side, h);
    PaintBox1->setGeometry(Panel3Inset, Panel3Inset, Panel3->width() - 2 * Panel3Inset,
                           h - 2 * Panel3Inset);
}

void TPreviewForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    arrangeComponents();
    FormResize();
}

void TPreviewForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt delivers the first size notification before the window counts as shown.
    if (!event->spontaneous()) FormResize();
}

void TPreviewForm::FormCreate() {
    Updating = false;
    LoadPrintSettings();
    showPrinterName();
    PageBitmap = QImage();
    UpdatePrinterInfo();
    if (!Settings.Inches) {
        ComboBox1->setCurrentIndex(1);
        lbTopUnits->setText(ComboBox1->currentText());
        lbLeftUnits->setText(ComboBox1->currentText());
    }
}

void TPreviewForm::showPrinterName() {
    const QString text = QStringLiteral("   Printer: ") + Printing.current().printerName();
    StatusBar1->SetPanelText(0, text);
    StatusBar1->SetPanelWidth(0, rnd(1.1 * StatusBar1->fontMetrics().horizontalAdvance(text)));
}

// The minimum size is the window's own, so no resize can go below it.
void TPreviewForm::FormResize() {
    if (!Active()) return;
    UpdatePrinterInfo();
    DrawPreview();
}

void TPreviewForm::FormDestroy() {
    SavePrintSettings();
    PageBitmap = QImage();
}

void TPreviewForm::LoadPrintSettings() {
    const TIniFile ini(PrintSettingsPath());
    const PrintSettingsFile file = PrintSettingsFile::Load(
        ini, platform::PrimaryScreenGeometry(), QLocale::system(),
        {scaled(PrintSettingsFile::DesignWidth), scaled(PrintSettingsFile::DesignHeight)});
    Settings = file.Settings;
    edXOffset->setText(file.Texts.X);
    edYOffset->setText(file.Texts.Y);
    // Bounds stored by another screen, by a maximized window or by hand may not fit this one.
    const QRect bounds =
        FitBounds(file.Left, file.Top, file.Width, file.Height,
                  platform::AvailableAreaAt({file.Left, file.Top}), {MinWidth, MinHeight});
    setOuterBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    cbCenterVert->setChecked(Settings.CenterVert);
    cbCenterHorz->setChecked(Settings.CenterHorz);
    if (!Settings.Inches) {
        lbTopUnits->setText(QStringLiteral("mm"));
        lbLeftUnits->setText(QStringLiteral("mm"));
    }
}

void TPreviewForm::SavePrintSettings() {
    PrintSettingsFile file;
    file.Settings = Settings;
    file.Settings.CenterVert = cbCenterVert->isChecked();
    file.Settings.CenterHorz = cbCenterHorz->isChecked();
    const QPoint corner = platform::FramePosition(this);
    file.Left = corner.x();
    file.Top = corner.y();
    file.Width = outerWidth();
    file.Height = outerHeight();
    TIniFile ini(PrintSettingsPath());
    file.Save(ini, QLocale::system());
}

void TPreviewForm::ReadPrinterMetrics() {
    Metrics = platform::MetricsOf(Printing.current());
}

void TPreviewForm::UpdatePrinterInfo() {
    ReadPrinterMetrics();
    StatusBar1->SetPanelText(1, PaperSizeText(Metrics, Settings.Inches, QLocale::system()));
    PreviewScale = FitScale(PaintBox1->width(), PaintBox1->height(), Metrics);
    PageBitmap = QImage(PageBitmapSize(Metrics, PreviewScale), QImage::Format_RGB32);
    PaintBox1->update(); // the background: FormPaint paints it
}

IntRect TPreviewForm::ComputeImageRect(double s, int pageW, int pageH) {
    Settings.CenterHorz = cbCenterHorz->isChecked();
    Settings.CenterVert = cbCenterVert->isChecked();
    return ImageRectOnPage(Settings, Metrics, platform::ScreenPixelsPerInch(), Capture.size(), s,
                           pageW, pageH, edXOffset->text(), edYOffset->text(), QLocale::system());
}

void TPreviewForm::DrawPreview() {
    if (PageBitmap.isNull()) return; // a printer that reports no paper: nothing to show
    PageBitmap.fill(Qt::white);
    QPainter p(&PageBitmap);
    QPen dotted(QColor(0, 128, 0), 1);
    dotted.setDashPattern({1, 1});
    p.setPen(dotted);
    p.setBrush(Qt::white);
    const IntRect outline = PrintableOutline(Metrics, PreviewScale);
    // Right and bottom exclusive: a one-pixel pen covers both ends of the given size.
    p.drawRect(outline.Left, outline.Top, outline.width() - 1, outline.height() - 1);
    const IntRect r = ComputeImageRect(PreviewScale, PageBitmap.width(), PageBitmap.height());
    p.drawImage(QRect(r.Left, r.Top, r.width(), r.height()), Capture);
    p.end();
    PaintBox1->update();
}

void TPreviewForm::FormPaint(QPainter& canvas, const QRect& clip) {
    canvas.fillRect(clip, palette().color(QPalette::Dark));
    canvas.setPen(Qt::black);
    const int w = PaintBox1->width(), h = PaintBox1->height();
    canvas.drawLine(0, h, 0, 0);
    canvas.drawLine(0, 0, w, 0);
    canvas.drawImage(PagePosition(w, h, PageBitmap.size()), PageBitmap);
}

void TPreviewForm::cbCenterVertClick() {
    redrawPlacement();
}

// A placement box changed: the page shows the new place, unless the unit switch itself
// is rewriting the boxes.
void TPreviewForm::redrawPlacement() {
    if (Active() && !Updating) DrawPreview();
}

void TPreviewForm::ComboBox1Change() {
    const QString unit = ComboBox1->currentText();
    lbTopUnits->setText(unit);
    lbLeftUnits->setText(unit);
    Settings.Inches = unit != QStringLiteral("mm");
    StatusBar1->SetPanelText(1, PaperSizeText(Metrics, Settings.Inches, QLocale::system()));
    Updating = true;
    const auto done = qScopeGuard([this] { Updating = false; });
    const OffsetTexts texts =
        UnitSwitchTexts(Settings.OffsetX, Settings.OffsetY, Settings.Inches, QLocale::system());
    edYOffset->setText(texts.Y);
    edXOffset->setText(texts.X);
}

void TPreviewForm::btPrinterSetupClick() {
    if (!Printing.setup(this)) return;
    showPrinterName(); // another printer may have been chosen
    UpdatePrinterInfo();
    DrawPreview();
}

void TPreviewForm::btPrintClick() {
    const QImage copy = Capture.convertToFormat(QImage::Format_RGB888);
    QPrinter& printer = Printing.current();
    printer.setDocName(QString());
    printer.setFullPage(false); // the canvas starts at the printable area
    printer.setCopyCount(SpinEdit1->value());
    QPainter canvas;
    if (!canvas.begin(&printer))
        throw Exception(QStringLiteral("Unable to print on %1").arg(printer.printerName()));
    const IntRect r = ComputeImageRect(1, Metrics.PW, Metrics.PH);
    // Whole printer dots per pixel and no smoothing keep a screen capture crisp; without the
    // lossless hint the PDF that CUPS receives would hold the picture as JPEG.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.setRenderHint(QPainter::LosslessImageRendering, true);
    canvas.drawImage(QRect(r.Left - Metrics.POX, r.Top - Metrics.POY, r.width(), r.height()), copy);
    if (!canvas.end())
        throw Exception(QStringLiteral("Unable to print on %1").arg(printer.printerName()));
    if (const QString refusal = platform::JobRefusal(printer); !refusal.isEmpty())
        throw Exception(
            QStringLiteral("Unable to print on %1: %2").arg(printer.printerName(), refusal));
}
