#include "controls/XPNGPanel.h"

#include <QPainter>
#include <algorithm>

TPNGPanel::TPNGPanel(QWidget* parent) : RzPanel(parent) {
    setCaption(QString());
    setBorderOuter(BorderStyle::None);
}

void TPNGPanel::setBackGroundImage(const QImage& picture) {
    m_backGroundPicture = picture;
    ReCopy();
}

void TPNGPanel::setForeGroundImage(const QImage& picture) {
    m_foreGroundPicture = picture;
    ReCopy();
}

void TPNGPanel::setIsSelected(bool selected) {
    if (selected == m_isSelected) return;
    m_isSelected = selected;
    repaint();
}

void TPNGPanel::setBordered(bool bordered) {
    m_isBordered = bordered;
    repaint();
}

void TPNGPanel::setBorderWidth(int width) {
    m_borderWidth = width;
    repaint();
}

void TPNGPanel::setBorderColor(TColor color) {
    m_borderColor = color;
    repaint();
}

void TPNGPanel::ReCopy() {
    // Drawing happens only inside a paint event; an immediate repaint makes
    // the picture visible before the setter returns.
    repaint();
}

void TPNGPanel::drawPicture(QPainter& p) const {
    const QImage& picture = m_isSelected ? m_backGroundPicture : m_foreGroundPicture;
    if (picture.isNull()) return;
    p.drawImage(rect(), picture);
}

void TPNGPanel::Paint(QPainter& p) {
    RzPanel::Paint(p);
    drawPicture(p);
    // The frame lies wholly inside the client rectangle, exactly its width in
    // pixels; a width below 1 still draws one pixel, like a zero-width pen.
    const int w = std::max(1, m_borderWidth);
    const QColor c = toQColor(m_isBordered ? m_borderColor : color(), palette());
    const QRect r = rect();
    const int wx = std::min(w, (r.width() + 1) / 2);
    const int wy = std::min(w, (r.height() + 1) / 2);
    p.fillRect(QRect(r.left(), r.top(), r.width(), wy), c);
    p.fillRect(QRect(r.left(), r.bottom() - wy + 1, r.width(), wy), c);
    p.fillRect(QRect(r.left(), r.top(), wx, r.height()), c);
    p.fillRect(QRect(r.right() - wx + 1, r.top(), wx, r.height()), c);
}
