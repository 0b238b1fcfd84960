#pragma once

#include "controls/ComponentTag.h"
#include "controls/TColor.h"

#include <QObject>
#include <QRect>
#include <QString>

class QPainter;
class QPalette;
class QWidget;

// A button that is not a widget: its host widget paints it and passes it
// the mouse. Controls with hundreds of small buttons (the routing matrix has
// 486) stay fast to build and to repaint this way; each button still has a
// face colour, an enabled and a visible state, a Tag and an OnClick with
// itself as sender, like a widget button. The host owns the button.
class PaintedButton : public QObject, public ComponentTag {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(TColor Color READ color WRITE setColor)

public:
    explicit PaintedButton(QWidget* host);

    QWidget* host() const { return m_host; }

    QRect geometry() const { return m_rect; }
    void setGeometry(const QRect& r);
    void move(int x, int y) { setGeometry(QRect(QPoint(x, y), m_rect.size())); }
    void resize(int w, int h) { setGeometry(QRect(m_rect.topLeft(), QSize(w, h))); }
    int x() const { return m_rect.x(); }
    int y() const { return m_rect.y(); }

    TColor color() const { return m_color; }
    void setColor(TColor c);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    // The button's own flag: it shows and takes clicks when set and its host shows.
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    QString caption() const { return m_caption; }
    void setCaption(const QString& text);
    // Stored for owners that set them; the face is always painted flat.
    bool themeAware() const { return m_themeAware; }
    void setThemeAware(bool on) { m_themeAware = on; }
    bool showFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool on) { m_showFocusRect = on; }

    bool isDown() const { return m_down; }
    void setDown(bool down);
    // Takes a click when visible and enabled.
    bool acceptsClick() const { return m_visible && m_enabled; }
    // Flat face in the colour, a 1-pixel frame, the caption when there is one.
    void paint(QPainter& p, const QPalette& palette) const;
    // Fires OnClick when the button accepts clicks.
    void click();

signals:
    void OnClick(QObject* sender);

private:
    void invalidate(const QRect& r) const;

    QWidget* m_host;
    QRect m_rect{0, 0, 75, 25};
    TColor m_color = clBtnFace;
    QString m_caption;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_down = false;
    bool m_themeAware = true;
    bool m_showFocusRect = true;
};
