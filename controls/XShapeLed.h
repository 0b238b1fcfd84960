#pragma once

#include "controls/XShape.h"

// A status lamp: a shape whose brush shows one of three colours.
// Status 0 = unactive, 1 = hover, 2 = active; other statuses are stored but
// leave the brush as it is. The lamp never changes its status by itself.
class XLed : public XShape {
    Q_OBJECT
    Q_PROPERTY(TColor dp_UnactiveColor READ dp_UnactiveColor WRITE setUnActiveColor)
    Q_PROPERTY(TColor dp_HoverColor READ dp_HoverColor WRITE setHoverColor)
    Q_PROPERTY(TColor dp_ActiveColor READ dp_ActiveColor WRITE setActiveColor)
    Q_PROPERTY(quint8 dp_LedStatus READ dp_LedStatus WRITE setLedStatus)
    Q_PROPERTY(bool dp_active READ dp_active WRITE setActive)

public:
    // Leaves the brush alone: a new lamp shows the shape's own brush colour
    // until a status or a colour is set.
    explicit XLed(QWidget* parent = nullptr);

    TColor dp_UnactiveColor() const { return m_unactiveColor; }
    TColor dp_HoverColor() const { return m_hoverColor; }
    TColor dp_ActiveColor() const { return m_activeColor; }
    quint8 dp_LedStatus() const { return m_ledStatus; }
    bool dp_active() const { return m_active; }

    // The colour setters do not compare with the old colour: each re-applies
    // the current status, so the new colour shows at once when it is the shown one.
    void setUnActiveColor(TColor c);
    void setHoverColor(TColor c);
    void setActiveColor(TColor c);
    // Does not touch dp_active.
    void setLedStatus(quint8 status);
    // Stores the flag, then shows status 2 (true) or 0 (false).
    void setActive(bool active);

    // Free word for the owner (a port lamp's port type); the lamp never reads it.
    int portType() const { return m_portType; }
    void setPortType(int type) { m_portType = type; }

private:
    TColor m_unactiveColor = clMedGray;
    TColor m_hoverColor = clRed;
    TColor m_activeColor = clLime;
    quint8 m_ledStatus = 0;
    bool m_active = false;
    int m_portType = 0;
};
