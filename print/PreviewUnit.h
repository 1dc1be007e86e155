#pragma once

#include "platform/PaintBox.h"
#include "print/PageLayout.h"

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
// capture where it will print, and the settings that place it.
class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    // The window's bounds are counted in the classic frame around the client area (4-pixel
    // borders, a 19-pixel caption), whatever this window manager draws: the stored numbers
    // then mean the same on every desktop and never creep.
    static constexpr int FrameWidth = 8, FrameHeight = 27;
    static constexpr int MinWidth = 375, MinHeight = 375;

    TPreviewForm(QWidget* owner, const QImage& capture);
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

    // State.
    QImage Capture; // the current capture, shared, never changed
    PrintSettings Settings;
    PrinterMetrics Metrics;
    double PreviewScale = 0;
    QImage PageBitmap;
    bool Updating = false;

    // The outer bounds in the classic frame (see FrameWidth).
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width() + FrameWidth; }
    int Height() const { return height() + FrameHeight; }
    void SetBounds(int left, int top, int width, int height);

    void FormCreate();
    void FormResize();
    void FormPaint(QPainter& canvas, const QRect& clip);
    void cbCenterVertClick();
    void ComboBox1Change();
    void btPrinterSetupClick();
    void btPrintClick();
    void FormDestroy();
    void UpdatePrinterInfo();
    void DrawPreview();
    void ReadPrinterMetrics();
    void LoadPrintSettings();
    void SavePrintSettings();
    IntRect ComputeImageRect(double s, int pageW, int pageH);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Created and shown: the handlers of the boxes and of resizing do nothing before.
    bool Active() const { return isVisible(); }
    void ArrangeComponents();
    void Bind();
    void ShowPrinterName();
};
