#pragma once

#include "print/PageLayout.h"
#include "widgets/PaintBox.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class Desktop;
class Printing;
} // namespace platform

// A status bar of sunken panels; the last one runs to the bar's right end.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent, int panels);
    const QString& panelText(int index) const { return Panels[index].Text; }
    void SetPanelText(int index, const QString& text);
    void SetPanelWidth(int index, int width);

signals:
    // A double-click of the left button.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Panel {
        QString Text;
        int Width = 100;
    };
    std::vector<Panel> Panels;
};

// The print preview dialog: the paper at reduced scale with the printable area and the
// capture where it will print, and the settings that place it. Its Print button prints.
class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    // The window's bounds are counted in the classic frame around the client area (4-pixel
    // borders, a 19-pixel caption), whatever this window manager draws: the stored numbers
    // then mean the same on every desktop and never creep.
    static constexpr int FrameWidth = 8, FrameHeight = 27;
    static constexpr int MinWidth = 375, MinHeight = 375;

    // `desktop` reports a settings file that cannot be written when the dialog goes.
    TPreviewForm(QWidget* owner, const QImage& capture, platform::Printing& printing,
                 platform::Desktop& desktop);
    ~TPreviewForm() override;

    // Components.
    QWidget* Panel2 = nullptr;
    QPushButton* btPrint = nullptr;
    QPushButton* btPrinterSetup = nullptr;
    QPushButton* btClose = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* cbCenterVert = nullptr;
    QCheckBox* cbCenterHorz = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edYOffset = nullptr;
    QLabel* lbTopUnits = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edXOffset = nullptr;
    QLabel* lbLeftUnits = nullptr;
    QCheckBox* cbBackground = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QWidget* Panel3 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    // The state the dialog keeps while it is open.
    const PrintSettings& settings() const { return Settings; }
    const PrinterMetrics& metrics() const { return Metrics; }
    double previewScale() const { return PreviewScale; }
    const QImage& pageBitmap() const { return PageBitmap; }

    // The outer size in the classic frame (see FrameWidth); the position is the corner of
    // the frame this window manager draws (platform::FramePosition).
    int outerWidth() const { return width() + FrameWidth; }
    int outerHeight() const { return height() + FrameHeight; }
    void setOuterBounds(int left, int top, int width, int height);

    // Prints the capture as one page where the preview shows it. Throws when the printer
    // refuses the job.
    void btPrintClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormResize();
    void FormPaint(QPainter& canvas, const QRect& clip);
    void FormDestroy();
    // The designer bound the centring boxes and both offset boxes to this one handler.
    void cbCenterVertClick();
    void redrawPlacement();
    void ComboBox1Change();
    void btPrinterSetupClick();
    void UpdatePrinterInfo();
    void DrawPreview();
    void ReadPrinterMetrics();
    void LoadPrintSettings();
    void SavePrintSettings();
    IntRect ComputeImageRect(double s, int pageW, int pageH);

    // Created and shown: the handlers of the boxes and of resizing do nothing before.
    bool Active() const { return isVisible(); }
    void arrangeComponents();
    void bind();
    void showPrinterName();

    platform::Printing& Printing;
    platform::Desktop& Desktop;
    QImage Capture; // the current capture, shared, never changed
    PrintSettings Settings;
    PrinterMetrics Metrics;
    double PreviewScale = 0;
    QImage PageBitmap;
    bool Updating = false;
};
