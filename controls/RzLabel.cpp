/*
 * A label widget that paints its own background, inner border and caption, which it can rotate. It
 * reports mouse presses, moves and releases as signals carrying itself, the buttons, the modifiers
 * and local coordinates. With autoSize on it resizes to the caption's width and the font's height
 * whenever the caption, the font or autoSize changes. Setters return early on an unchanged value.
 */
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
    // Turning autoSize off keeps the size the label already has.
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

void RzLabel::setAngle(int degrees) {
    if (degrees == m_angle) return;
    m_angle = degrees;
    update();
}

void RzLabel::setBorderInner(RzPanel::BorderStyle style) {
    if (style == m_borderInner) return;
    m_borderInner = style;
    update();
}

void RzLabel::adjustToCaption() {
    const QFontMetrics fm(font());
    // An empty caption still leaves the label at least 1 pixel wide.
    if (m_autoSize) resize(std::max(1, fm.horizontalAdvance(m_caption)), fm.height());
}

void RzLabel::changeEvent(QEvent* event) {
    // The font is already changed when this event arrives, so setFontSize needs no resize of its
    // own.
    if (event->type() == QEvent::FontChange) adjustToCaption();
    QWidget::changeEvent(event);
}

void RzLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_transparent) p.fillRect(rect(), toQColor(m_color, palette()));
    RzPanel::drawBorder(p, rect(), m_borderInner, palette());
    if (m_caption.isEmpty()) return;
    p.setFont(font());
    p.setPen(toQColor(m_fontColor, palette()));
    const int b = RzPanel::borderWidth(m_borderInner);
    const QRect r = rect().adjusted(b, b, -b, -b);
    // Brings any angle, negative ones included, into 0..359: -90 becomes 270.
    const int angle = ((m_angle % 360) + 360) % 360;
    if (angle == 0) {
        p.drawText(r, int(m_alignment) | Qt::TextSingleLine, m_caption);
        return;
    }
    // The caption is laid out in the rotated frame: a quarter turn swaps the
    // label's width and height.
    const bool quarter = angle == 90 || angle == 270;
    const QSize box = quarter ? r.size().transposed() : r.size();
    // Drawing in a frame centred on the inner rectangle turns the caption about the label's
    // middle.
    p.translate(QRectF(r).center());
    p.rotate(-angle); // counter-clockwise on the screen
    // Example, a 20 × 100 inner rectangle at 90 degrees: the box is 100 wide and 20 high from
    // (-50, -10), so the caption runs up the label's 100-pixel height.
    p.drawText(QRectF(-box.width() / 2.0, -box.height() / 2.0, box.width(), box.height()),
               int(m_alignment) | Qt::TextSingleLine, m_caption);
}

void RzLabel::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
    // Accepting keeps the press from reaching the parent widget.
    event->accept();
}

void RzLabel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // buttons(), not button(): a move carries every held button, or none when it comes from
    // tracking without a press.
    emit OnMouseMove(this, event->buttons(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void RzLabel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}
