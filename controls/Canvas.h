#pragma once

#include "controls/ControlFont.h"
#include "controls/TColor.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// A font together with the colour its text is drawn in.
struct CanvasFont {
    QFont font = controlFont();
    TColor color = clBlack;

    bool operator==(const CanvasFont& o) const { return font == o.font && color == o.color; }
};

// Drawing on an image with the pixel rules the controls' geometry is written
// for, on top of QPainter:
// - a line from the pen position to (x, y) leaves out its end point;
// - rectangle(l, t, r, b) and ellipse(...) cover [l, r) x [t, b) (corners in
//   any order): a 1-pixel pen outlines the border pixels, the brush fills the
//   inside; with a clear pen the brush alone covers [l, r-1) x [t, b-1);
// - fillRect covers [l, r) x [t, b) with the brush, frameRect outlines the
//   same area 1 pixel wide in the brush colour;
// - textOut places the text cell's top-left corner at (x, y); a solid brush
//   paints the cell's background first, a clear brush leaves it alone;
// - pen mode Not inverts the pixels a shape would cover (drawing the same
//   shape twice restores the picture);
// - a dotted 1-pixel pen draws 3 pixels on and 3 off, with the gaps in the
//   brush colour while the brush is solid; pens wider than 1 draw solid,
//   with round ends and joins.
// Only the part of a line near the image is rasterised, so far-away end
// points cost nothing; a 1-pixel line still gets exactly the pixels of the
// whole line. The canvas keeps its pen, brush, font and pen position
// across calls; it does not own the image, which must outlive it and may be
// replaced or resized between calls.
class Canvas {
public:
    enum class PenStyle { Solid, Dot, Clear };
    enum class PenMode { Copy, Not };
    enum class BrushStyle { Solid, Clear };

    explicit Canvas(QImage* image);

    QImage* image() const { return m_image; }
    void setImage(QImage* image) { m_image = image; }
    // System colours are resolved through this palette (the application's by default).
    void setPalette(const QPalette& palette) { m_palette = palette; }
    QColor resolve(TColor c) const { return toQColor(c, m_palette); }

    TColor penColor() const { return m_penColor; }
    void setPenColor(TColor c) { m_penColor = c; }
    int penWidth() const { return m_penWidth; }
    void setPenWidth(int w) { m_penWidth = w; }
    PenStyle penStyle() const { return m_penStyle; }
    void setPenStyle(PenStyle s) { m_penStyle = s; }
    PenMode penMode() const { return m_penMode; }
    void setPenMode(PenMode m) { m_penMode = m; }

    TColor brushColor() const { return m_brushColor; }
    void setBrushColor(TColor c) { m_brushColor = c; }
    BrushStyle brushStyle() const { return m_brushStyle; }
    void setBrushStyle(BrushStyle s) { m_brushStyle = s; }

    const CanvasFont& font() const { return m_font; }
    void setFont(const CanvasFont& f) { m_font = f; }
    void setFontColor(TColor c) { m_font.color = c; }

    QPoint penPos() const { return m_pos; }
    void moveTo(int x, int y) { m_pos = QPoint(x, y); }
    void lineTo(int x, int y);

    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    void fillRect(int left, int top, int right, int bottom);
    void frameRect(int left, int top, int right, int bottom);

    void textOut(int x, int y, const QString& text);
    int textWidth(const QString& text) const;
    // The height of a line of text in the current font, whatever the text.
    int textHeight(const QString& text) const;

    // Copies `source` with its top-left corner at (x, y).
    void draw(int x, int y, const QImage& source);
    // Scales `source` onto `dest` without smoothing.
    void stretchDraw(const QRect& dest, const QImage& source);
    // Copies `sourceRect` of `source` onto `dest`, scaling when sizes differ.
    void copyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);

private:
    bool drawable() const { return m_image && !m_image->isNull(); }
    void beginPainter(QPainter& p) const;
    void plot(int x, int y, QRgb rgb);
    void invert(int x, int y);
    // A 1-pixel line from a to b without b; `dot` carries the style phase
    // from one edge of a figure to the next.
    void thinLine(QPoint a, QPoint b, int& dot);
    void wideLine(QPoint a, QPoint b);
    void fillArea(const QRect& r, const QColor& color);

    QImage* m_image;
    QPalette m_palette;
    TColor m_penColor = clBlack;
    int m_penWidth = 1;
    PenStyle m_penStyle = PenStyle::Solid;
    PenMode m_penMode = PenMode::Copy;
    TColor m_brushColor = clWhite;
    BrushStyle m_brushStyle = BrushStyle::Solid;
    CanvasFont m_font;
    QPoint m_pos;
};
