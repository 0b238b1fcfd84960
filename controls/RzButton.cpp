/*
 * A QPushButton with its own face colour. The style draws it with that colour set as the palette's
 * button colour, or paintOwnFace draws a flat face, a frame, the caption and an optional dotted
 * focus line. The clicked signal is passed on as OnClick with the button itself as sender. Each
 * setter ignores an unchanged value and otherwise schedules a repaint.
 */
#include "controls/RzButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

RzButton::RzButton(QWidget* parent) : RzButton(QString(), parent) {}

RzButton::RzButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    resize(75, 25);
    // Enter presses a button only when the window makes it the default one.
    setAutoDefault(false);
    // Every clicked, whether from the mouse, the keyboard or click(), is passed on as OnClick.
    connect(this, &QPushButton::clicked, this, [this] { emit OnClick(this); });
}

void RzButton::setColor(TColor c) {
    if (c == m_color) return;
    m_color = c;
    update();
}

QColor RzButton::faceColor() const {
    return toQColor(m_color, palette());
}

void RzButton::setThemeAware(bool on) {
    if (on == m_themeAware) return;
    m_themeAware = on;
    update();
}

void RzButton::setShowFocusRect(bool on) {
    if (on == m_showFocusRect) return;
    m_showFocusRect = on;
    update();
}

void RzButton::paintEvent(QPaintEvent*) {
    if (m_themeAware)
        paintThemed();
    else
        paintOwnFace();
}

void RzButton::paintThemed() {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.palette.setColor(QPalette::Button, faceColor());
    // Clearing the focus flag in the option hides the style's focus frame without taking focus
    // from the button.
    if (!m_showFocusRect) opt.state &= ~QStyle::State_HasFocus;
    p.drawControl(QStyle::CE_PushButton, opt);
}

void RzButton::paintOwnFace() {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = rect();
    p.fillRect(r, faceColor());

    p.setPen(toQColor(clBtnShadow, palette()));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));

    QRect textRect = r.adjusted(2, 2, -2, -2);
    // A pressed button shifts only its caption one pixel down and right; the face and frame stay
    // where they are.
    if (isDown()) textRect.translate(1, 1);
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                         : toQColor(clGrayText, palette()));
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    if (m_showFocusRect && hasFocus()) {
        // Dotted focus line 3 pixels inside the edge; styles differ too much
        // in how (and whether) they draw one on a plain face.
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::ButtonText), 1, Qt::DotLine));
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}
