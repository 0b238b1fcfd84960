#pragma once

#include "controls/ComponentTag.h"
#include "controls/TColor.h"

#include <QWidget>

class QPainter;

// A panel that fills itself with its Color, draws its outer border and a
// centred caption. Derived panels paint through Paint(); setters that must show
// at once call repaint(). Mouse events arrive as signals with the panel as sender.
class RzPanel : public QWidget, public ComponentTag {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(TColor Color READ color WRITE setColor)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    enum class BorderStyle { None, Flat, Lowered, Raised, Groove, Bump };
    Q_ENUM(BorderStyle)

    explicit RzPanel(QWidget* parent = nullptr);

    TColor color() const { return m_color; }
    void setColor(TColor c);
    QColor panelColor() const { return toQColor(m_color, palette()); }

    BorderStyle borderOuter() const { return m_borderOuter; }
    void setBorderOuter(BorderStyle s);
    // Pixels the outer border takes on each side.
    int borderExtent() const;

    QString caption() const { return m_caption; }
    void setCaption(const QString& text);

    // Pixels a border style takes on each side, and the border itself drawn
    // inside `r`; labels and other painted children share them.
    static int borderWidth(BorderStyle style);
    static void drawBorder(QPainter& p, const QRect& r, BorderStyle style, const QPalette& palette);

signals:
    void OnClick(QObject* sender);
    void OnMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                     int y);
    void OnMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                     int y);
    void OnMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                   int y);

protected:
    // Face, border and caption; derived panels override to draw more.
    virtual void Paint(QPainter& p);
    void paintBorder(QPainter& p, BorderStyle style);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor m_color = clBtnFace;
    BorderStyle m_borderOuter = BorderStyle::Raised;
    QString m_caption;
    bool m_pressed = false;
};
