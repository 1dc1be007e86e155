#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

// An image control: shows its picture stretched to its bounds, or takes the picture's
// size when auto-size is on.
class TImage : public QWidget {
public:
    using QWidget::QWidget;
    QImage Picture;
    bool AutoSize = false;
    bool Stretch = true;
    void SetPicture(const QImage& picture);
    void SetAutoSize(bool on);
    std::function<void(QMouseEvent*)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// A paint box: a plain area whose painting and double-click belong to its owner.
class TPaintBox : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&, const QRect& clip)> OnPaint;
    std::function<void()> OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
