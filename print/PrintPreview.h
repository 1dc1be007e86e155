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

namespace orv {

class DesktopSession;
class DesktopShell;
class Printing;

// A status bar of sunken panels; the last one runs to the bar's right end.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent, int panels);
    const QString& panelText(int index) const { return m_panels[index].text; }
    void setPanelText(int index, const QString& text);
    void setPanelWidth(int index, int width);

signals:
    // A double-click of the left button.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Panel {
        QString text;
        int width = 100;
    };
    std::vector<Panel> m_panels;
};

// The print preview dialog: the paper at reduced scale with the printable area and the
// capture where it will print, and the settings that place it. Its Print button prints.
class PrintPreview : public QDialog {
    Q_OBJECT
public:
    // The window's bounds are counted in the classic frame around the client area (4-pixel
    // borders, a 19-pixel caption), whatever this window manager draws: the stored numbers
    // then mean the same on every desktop and never creep.
    static constexpr int frameWidth = 8, frameHeight = 27;
    static constexpr int minWidth = 375, minHeight = 375;

    // `desktop` reports a settings file that cannot be written when the dialog goes.
    PrintPreview(QWidget* owner, const QImage& capture, Printing& printing, DesktopShell& desktop,
                 DesktopSession& session);
    ~PrintPreview() override;

    // Components.
    QWidget* settingsPanel = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* setupButton = nullptr;
    QPushButton* closeButton = nullptr;
    QGroupBox* settingsBox = nullptr;
    QLabel* unitsLabel = nullptr;
    QComboBox* unitsCombo = nullptr;
    QCheckBox* centerVerticallyBox = nullptr;
    QCheckBox* centerHorizontallyBox = nullptr;
    QLabel* topLabel = nullptr;
    QLineEdit* topOffsetEdit = nullptr;
    QLabel* topUnitsLabel = nullptr;
    QLabel* leftLabel = nullptr;
    QLineEdit* leftOffsetEdit = nullptr;
    QLabel* leftUnitsLabel = nullptr;
    QCheckBox* backgroundBox = nullptr;
    QLabel* copiesLabel = nullptr;
    QSpinBox* copiesSpin = nullptr;
    QWidget* previewPanel = nullptr;
    PaintBox* preview = nullptr;
    StatusBar* statusBar = nullptr;

    // The state the dialog keeps while it is open.
    const PrintSettings& settings() const { return m_settings; }
    const PrinterMetrics& metrics() const { return m_metrics; }
    double previewScale() const { return m_previewScale; }
    const QImage& pageBitmap() const { return m_pageBitmap; }

    // The outer size in the classic frame (see frameWidth); the position is the corner of
    // the frame this window manager draws (DesktopSession::framePosition).
    int outerWidth() const { return width() + frameWidth; }
    int outerHeight() const { return height() + frameHeight; }
    void setOuterBounds(int left, int top, int width, int height);

    // Prints the capture as one page where the preview shows it. Throws when the printer
    // refuses the job.
    void print();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applySettings();
    void fitPreview();
    void drawPage(QPainter& canvas, const QRect& clip);
    void storeSettings();
    // One handler for the centring boxes and both offset boxes.
    void placementChanged();
    void redrawPlacement();
    void unitsChanged();
    void setUpPrinter();
    void updatePrinterInfo();
    void drawPreview();
    void readPrinterMetrics();
    void loadPrintSettings();
    void savePrintSettings();
    IntRect computeImageRect(double s, int pageW, int pageH);

    // Created and shown: the handlers of the boxes and of resizing do nothing before.
    bool isActive() const { return isVisible(); }
    void arrangeComponents();
    void bind();
    void showPrinterName();

    Printing& m_printing;
    DesktopShell& m_desktop;
    DesktopSession& m_session;
    QImage m_capture; // the current capture, shared, never changed
    PrintSettings m_settings;
    PrinterMetrics m_metrics;
    double m_previewScale = 0;
    QImage m_pageBitmap;
    bool m_updating = false;
};

} // namespace orv
