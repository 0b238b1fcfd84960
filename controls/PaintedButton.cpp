/*
 * Keeps the state of a button drawn by its host widget and asks the host to repaint the button's
 * rectangle after each change. The host calls paint with its painter and passes clicks to click,
 * which emits OnClick only while the button is visible and enabled. Setters return early on an
 * unchanged value, and a hidden button asks for no repaint unless its visibility itself changes.
 */
#include "controls/PaintedButton.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

PaintedButton::PaintedButton(QWidget* host) : QObject(host), m_host(host) {}

void PaintedButton::invalidate(const QRect& r) const {
    if (m_host) m_host->update(r);
}

void PaintedButton::setGeometry(const QRect& r) {
    if (r == m_rect) return;
    // Both the old and the new rectangle are repainted, so no trace of the button stays where it
    // was.
    if (m_visible) invalidate(m_rect);
    m_rect = r;
    if (m_visible) invalidate(m_rect);
}

void PaintedButton::setColor(TColor c) {
    if (c == m_color) return;
    m_color = c;
    if (m_visible) invalidate(m_rect);
}

void PaintedButton::setEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    if (!on) m_down = false;
    if (m_visible) invalidate(m_rect);
}

void PaintedButton::setVisible(bool on) {
    if (on == m_visible) return;
    m_visible = on;
    if (!on) m_down = false;
    // Repaints also when turning hidden, so the host clears the area the button covered.
    invalidate(m_rect);
}

void PaintedButton::setCaption(const QString& text) {
    if (text == m_caption) return;
    m_caption = text;
    if (m_visible) invalidate(m_rect);
}

void PaintedButton::setDown(bool down) {
    if (down == m_down) return;
    m_down = down;
    if (m_visible) invalidate(m_rect);
}

void PaintedButton::paint(QPainter& p, const QPalette& palette) const {
    if (!m_visible || m_rect.isEmpty()) return;
    p.fillRect(m_rect, toQColor(m_color, palette));
    // A pressed button shows a dark frame, as a hint under the mouse.
    p.setPen(toQColor(m_down ? cl3DDkShadow : clBtnShadow, palette));
    p.setBrush(Qt::NoBrush);
    p.drawRect(m_rect.adjusted(0, 0, -1, -1));
    if (!m_caption.isEmpty()) {
        p.setPen(m_enabled ? palette.color(QPalette::Active, QPalette::ButtonText)
                           : toQColor(clGrayText, palette));
        p.drawText(m_rect.adjusted(2, 2, -2, -2), Qt::AlignCenter, m_caption);
    }
}

void PaintedButton::click() {
    if (acceptsClick()) emit OnClick(this);
}
