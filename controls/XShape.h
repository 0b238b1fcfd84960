#pragma once

#include "controls/ComponentTag.h"
#include "controls/TColor.h"

#include <QWidget>

// A shape that paints itself with a brush and a pen: the base of the LED.
// Defaults: rectangle, white solid brush, black solid pen 1 pixel wide.
// Areas the shape does not cover (around a circle or ellipse) stay transparent.
class XShape : public QWidget, public ComponentTag {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)

public:
    enum class ShapeType { Rectangle, Square, RoundRect, RoundSquare, Ellipse, Circle };
    Q_ENUM(ShapeType)

    explicit XShape(QWidget* parent = nullptr);

    TColor brushColor() const { return m_brushColor; }
    void setBrushColor(TColor c);
    Qt::BrushStyle brushStyle() const { return m_brushStyle; }
    void setBrushStyle(Qt::BrushStyle s);

    TColor penColor() const { return m_penColor; }
    void setPenColor(TColor c);
    int penWidth() const { return m_penWidth; }
    void setPenWidth(int w);
    Qt::PenStyle penStyle() const { return m_penStyle; }
    void setPenStyle(Qt::PenStyle s);

    ShapeType shape() const { return m_shape; }
    void setShape(ShapeType s);

signals:
    // Mouse events, each with the shape as sender; coordinates are the shape's own.
    void OnMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                     int y);
    void OnMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                     int y);
    void OnMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                   int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A shape takes the mouse events that land on it; its parent does not see them.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor m_brushColor = clWhite;
    Qt::BrushStyle m_brushStyle = Qt::SolidPattern;
    TColor m_penColor = clBlack;
    int m_penWidth = 1;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    ShapeType m_shape = ShapeType::Rectangle;
};
