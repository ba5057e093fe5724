// SPDX-License-Identifier: MIT
#include "frameitem.h"

#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QStyleHints>

#include <memory>

namespace hbqml {

namespace {

// Frames of a course that uses more strip positions than this are few; a course that does
// starts the cache afresh instead of growing without end.
constexpr int kMaxTextures = 512;
constexpr qint64 kMaxTextureBytes = qint64{64} * 1024 * 1024;

// The node keeps the textures: the scene graph deletes it, and them, on its own thread when
// the item or the window goes.
class FrameNode : public QSGSimpleTextureNode {
public:
    ~FrameNode() override { Clear(); }
    // The node's texture is one of these: the caller gives it a new one before it draws.
    void Clear()
    {
        qDeleteAll(textures_);
        textures_.clear();
        bytes_ = 0;
    }
    QSGTexture* Texture(QQuickWindow* window, const QImage& frame, quint64 key)
    {
        if (QSGTexture* t = textures_.value(key))
            return t;
        if (textures_.size() >= kMaxTextures || bytes_ + frame.sizeInBytes() > kMaxTextureBytes)
            Clear();
        QSGTexture* t = window->createTextureFromImage(frame, QQuickWindow::TextureHasAlphaChannel);
        if (t) {
            t->setFiltering(QSGTexture::Linear);
            textures_.insert(key, t);
            bytes_ += frame.sizeInBytes();
        }
        return t;
    }

private:
    QHash<quint64, QSGTexture*> textures_;
    qint64 bytes_ = 0;
};

} // namespace

FrameItem::FrameItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void FrameItem::setFrame(const QImage& frame, quint64 key)
{
    if (key == key_ && frame.cacheKey() == frame_.cacheKey())
        return;
    frame_ = frame;
    key_ = key;
    update();
}

void FrameItem::resetFrames()
{
    reset_ = true;
    update();
}

bool FrameItem::covers(const QPointF& at) const
{
    if (frame_.isNull() || width() <= 0 || height() <= 0)
        return false;
    const int x = static_cast<int>(at.x() * frame_.width() / width());
    const int y = static_cast<int>(at.y() * frame_.height() / height());
    return frame_.valid(x, y) && qAlpha(frame_.pixel(x, y)) >= 128;
}

QSGNode* FrameItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<FrameNode*>(old);
    if (frame_.isNull()) {
        delete node;
        reset_ = false;
        return nullptr;
    }
    if (!node) {
        node = new FrameNode;
        node->setOwnsTexture(false);
    }
    if (reset_) {
        node->Clear();
        reset_ = false;
    }
    QSGTexture* t = node->Texture(window(), frame_, key_);
    if (!t) {
        delete node;
        return nullptr;
    }
    node->setTexture(t);
    node->setRect(boundingRect());
    return node;
}

void FrameItem::mousePressEvent(QMouseEvent* event)
{
    if (!covers(event->position())) {
        event->ignore();
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position();
    pressGlobal_ = event->globalPosition();
    windowAt_ = window() ? window()->position() : QPoint();
    event->accept();
}

void FrameItem::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !window())
        return;
    const QPointF moved = event->globalPosition() - pressGlobal_;
    if (!dragging_ && moved.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    dragging_ = true;
    // Moved by hand: the window system's own move would not tell us where it ended.
    window()->setPosition(windowAt_ + moved.toPoint());
    emit dragged();
}

void FrameItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    pressed_ = false;
    event->accept();
    if (!dragging_)
        emit clicked(); // the handler may delete this item
}

} // namespace hbqml
