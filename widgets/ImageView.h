#pragma once

#include <QImage>
#include <QWidget>

namespace orv {

// An image control: shows its picture stretched to its bounds, or takes the picture's
// size when auto-size is on.
class ImageView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

signals:
    void mousePressed(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_autoSize = false;
};

} // namespace orv
