// SPDX-License-Identifier: MIT
#pragma once

// The character's frame in its window, drawn by the scene graph: each frame becomes one
// texture the first time it is shown and is drawn from that texture afterwards, so a tick
// costs a node update and no painting. Pressing the body and dragging moves the window; a
// press and release without a drag is a click. Pixels the body does not cover let the
// mouse through to the program underneath.

#include <QImage>
#include <QQuickItem>

namespace hbqml {

class FrameItem : public QQuickItem {
    Q_OBJECT

public:
    explicit FrameItem(QQuickItem* parent = nullptr);

    // The frame to draw; a frame with a key drawn before is drawn from its texture.
    void setFrame(const QImage& frame, quint64 key);
    // The textures made so far stand for nothing any more.
    void resetFrames();
    // Whether a point of the item is covered by the body.
    bool covers(const QPointF& at) const;

signals:
    void clicked();
    // A drag by the body moved the window.
    void dragged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage frame_;
    quint64 key_ = 0;
    bool reset_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;    // in the item, where the body was taken
    QPoint windowAt_;    // the window's place then
    QPointF pressGlobal_;
};

} // namespace hbqml
