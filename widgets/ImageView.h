#pragma once

#include <QImage>
#include <QWidget>

// An image control: shows its picture stretched to its bounds, or takes the picture's
// size when auto-size is on.
class TImage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    const QImage& picture() const { return Picture; }
    void SetPicture(const QImage& picture);
    bool autoSize() const { return AutoSize; }
    void SetAutoSize(bool on);

signals:
    void mousePressed(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage Picture;
    bool AutoSize = false;
};
