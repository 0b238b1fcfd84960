/*
 * Sets the lamp's brush from its stored status: each colour setter and setActive end in
 * setLedStatus, so the brush follows the latest colour for statuses 0 to 2.
 */
#include "controls/XShapeLed.h"

XLed::XLed(QWidget* parent) : XShape(parent) {}

void XLed::setUnActiveColor(TColor c) {
    m_unactiveColor = c;
    setLedStatus(m_ledStatus);
}

void XLed::setHoverColor(TColor c) {
    m_hoverColor = c;
    setLedStatus(m_ledStatus);
}

void XLed::setActiveColor(TColor c) {
    m_activeColor = c;
    setLedStatus(m_ledStatus);
}

void XLed::setLedStatus(quint8 status) {
    m_ledStatus = status;
    switch (status) {
    case 0:
        setBrushColor(m_unactiveColor);
        break;
    case 1:
        setBrushColor(m_hoverColor);
        break;
    case 2:
        setBrushColor(m_activeColor);
        break;
    default:
        break; // unknown status: keep whatever the brush shows
    }
}

void XLed::setActive(bool active) {
    m_active = active;
    // The only setter that writes both m_active and the status.
    setLedStatus(active ? 2 : 0);
}
