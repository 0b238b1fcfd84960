#include "controls/RzLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

RzLabel::RzLabel(QWidget* parent) : QWidget(parent) {
    // Moves are reported with and without a pressed button, as the owners
    // decide from the buttons what a move means.
    setMouseTracking(true);
    adjustToCaption();
}

void RzLabel::setCaption(const QString& text) {
    if (text == m_caption) return;
    m_caption = text;
    adjustToCaption();
    update();
}

void RzLabel::setColor(TColor c) {
    if (c == m_color) return;
    m_color = c;
    update();
}

void RzLabel::setFontColor(TColor c) {
    if (c == m_fontColor) return;
    m_fontColor = c;
    update();
}

void RzLabel::setTransparent(bool on) {
    if (on == m_transparent) return;
    m_transparent = on;
    update();
}

void RzLabel::setAutoSize(bool on) {
    if (on == m_autoSize) return;
    m_autoSize = on;
    adjustToCaption();
}

void RzLabel::setAlignment(Qt::Alignment a) {
    if (a == m_alignment) return;
    m_alignment = a;
    update();
}

void RzLabel::setFontSize(int points) {
    QFont f = font();
    if (f.pointSize() == points) return;
    f.setPointSize(points);
    setFont(f); // the font change re-sizes an auto-sized label
}

void RzLabel::adjustToCaption() {
    const QFontMetrics fm(font());
    if (m_autoSize) resize(std::max(1, fm.horizontalAdvance(m_caption)), fm.height());
}

void RzLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) adjustToCaption();
    QWidget::changeEvent(event);
}

void RzLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_transparent) p.fillRect(rect(), toQColor(m_color, palette()));
    if (m_caption.isEmpty()) return;
    p.setFont(font());
    p.setPen(toQColor(m_fontColor, palette()));
    p.drawText(rect(), int(m_alignment) | Qt::TextSingleLine, m_caption);
}

void RzLabel::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void RzLabel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseMove(this, event->buttons(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void RzLabel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}
