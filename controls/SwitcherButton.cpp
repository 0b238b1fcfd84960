/*
 * Holds a selected flag and two colours, and after each change pushes the colour matching the
 * state into the button's face.
 */
#include "controls/SwitcherButton.h"

CSwitchButton::CSwitchButton(QWidget* parent) : CSwitchButton(QString(), parent) {}

CSwitchButton::CSwitchButton(const QString& caption, QWidget* parent) : RzButton(caption, parent) {
    setThemeAware(false);
    setShowFocusRect(false);
}

void CSwitchButton::setSelected(bool selected) {
    if (selected == m_isSelected) return;
    m_isSelected = selected;
    showState();
}

void CSwitchButton::setSelectColor(TColor c) {
    if (c == m_selectColor) return;
    m_selectColor = c;
    showState();
}

void CSwitchButton::setUnSelectColor(TColor c) {
    if (c == m_unSelectColor) return;
    m_unSelectColor = c;
    showState();
}

void CSwitchButton::showState() {
    // setColor on the button does the repaint.
    setColor(m_isSelected ? m_selectColor : m_unSelectColor);
}
