// The plot component's mouse side: pan, zoom and select gestures, the
// pixel-to-value conversion and the coordinate read-out.
#include "controls/FFTDrawer.h"

#include <QMouseEvent>
#include <cmath>
#include <cstdlib>

TShiftState shiftStateOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons) {
    TShiftState s;
    if (keys & Qt::ShiftModifier) s |= TShift::ssShift;
    if (keys & Qt::AltModifier) s |= TShift::ssAlt;
    if (keys & Qt::ControlModifier) s |= TShift::ssCtrl;
    if (buttons & Qt::LeftButton) s |= TShift::ssLeft;
    if (buttons & Qt::RightButton) s |= TShift::ssRight;
    if (buttons & Qt::MiddleButton) s |= TShift::ssMiddle;
    return s;
}

// ---- Pixel to value --------------------------------------------------------------------

double CLFFt::PlotX(double x) const {
    const int w = plotPage.width();
    const int pl = plotPage.destRect.left;
    if (m_XAxisFormat == TAxisFormat::Log) {
        // A page with no width has no scale: the lower limit is all there is.
        if (w <= 0) return std::pow(10.0, logXMin);
        return std::pow(10.0, logXMin + (x - pl) * (logXMax - logXMin) / w);
    }
    if (w <= 0) return m_XMin;
    return m_XMin + (x - pl) * (m_XMax - m_XMin) / w;
}

double CLFFt::PlotY(double y) const {
    const int h = plotPage.height();
    const int pt = plotPage.destRect.top;
    if (m_YAxisFormat == TAxisFormat::Log) {
        if (h <= 0) return std::pow(10.0, logYMin);
        return std::pow(10.0, logYMin + (h - (y - pt)) * (logYMax - logYMin) / h);
    }
    if (h <= 0) return m_YMin;
    return m_YMin + (h - (y - pt)) * (m_YMax - m_YMin) / h;
}

// ---- Gestures ------------------------------------------------------------------------------

void CLFFt::drawSelectionRect() {
    if (!selectionRect) return;
    ensureScreen();
    // Drawn on the screen image itself, inverting: drawing it twice erases it.
    Canvas& c = m_screenCanvas;
    c.setBrushStyle(Canvas::BrushStyle::Clear);
    c.setPenColor(clBlack);
    c.setPenStyle(Canvas::PenStyle::Dot);
    c.setPenMode(Canvas::PenMode::Not);
    c.rectangle(selectionRect->left, selectionRect->top, selectionRect->right,
                selectionRect->bottom);
    c.setPenMode(Canvas::PenMode::Copy);
    c.setPenStyle(Canvas::PenStyle::Solid);
    showScreen(rect());
}

void CLFFt::MouseDown1(Qt::MouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    if (button == Qt::LeftButton) {
        const TShiftState altLeft = TShift::ssAlt | TShift::ssLeft;
        const TShiftState altRight = TShift::ssAlt | TShift::ssRight;
        const TShiftState ctrlLeft = TShift::ssCtrl | TShift::ssLeft;
        // One mode at a time, even when a release went missing.
        panMode = zoomMode = selectMode = false;
        if (shift == altLeft || shift == altRight)
            zoomMode = true;
        else if (shift == ctrlLeft)
            selectMode = true;
        else
            panMode = true;
    }
    if (selectMode && MouseControl) {
        selectionRect = PageRect{x, y, x + 2, y + 2};
        anchorX = x;
        anchorY = y;
        drawSelectionRect();
    }
    lastMouseX = x;
    lastMouseY = y;
}

void CLFFt::MouseMove1(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
    const int dx = x - lastMouseX;
    const int dy = y - lastMouseY;
    lastMouseX = x;
    lastMouseY = y;
    const int w = plotPage.width();
    const int h = plotPage.height();
    // With no page there is no scale to move by.
    double ux = 0;
    double uy = 0;
    if (w > 0)
        ux = (m_XAxisFormat == TAxisFormat::Linear ? m_XMax - m_XMin : logXMax - logXMin) * dx / w;
    if (h > 0)
        uy = (m_YAxisFormat == TAxisFormat::Linear ? m_YMax - m_YMin : logYMax - logYMin) * dy / h;
    const bool xLin = m_XAxisFormat == TAxisFormat::Linear;
    const bool yLin = m_YAxisFormat == TAxisFormat::Linear;

    if (MouseControl) {
        if (panMode || zoomMode) {
            double xMin, xMax, yMin, yMax;
            if (panMode) {
                yMin = yLin ? m_YMin + uy : m_YMin * std::pow(10.0, uy);
                yMax = yLin ? m_YMax + uy : m_YMax * std::pow(10.0, uy);
                xMin = xLin ? m_XMin - ux : m_XMin / std::pow(10.0, ux);
                xMax = xLin ? m_XMax - ux : m_XMax / std::pow(10.0, ux);
            } else {
                yMin = yLin ? m_YMin - uy : m_YMin / std::pow(10.0, uy);
                yMax = yLin ? m_YMax + uy : m_YMax * std::pow(10.0, uy);
                xMin = xLin ? m_XMin + ux : m_XMin * std::pow(10.0, ux);
                xMax = xLin ? m_XMax - ux : m_XMax / std::pow(10.0, ux);
            }
            SetXYMinMax(xMin, xMax, yMin, yMax);
            if (!m_AutoRedraw) {
                DrawAllPlots();
                DrawXAxisLabels();
                DrawYAxisLabels();
            }
        } else if (selectMode && selectionRect) {
            // A selection begun while mouse control was off has no rectangle:
            // its moves only update the read-out.
            drawSelectionRect();
            const int l = std::min(x, anchorX);
            const int t = std::min(y, anchorY);
            selectionRect = PageRect{l, t, l + std::abs(x - anchorX), t + std::abs(y - anchorY)};
            drawSelectionRect();
        }
    }
    m_MouseX = PlotX(x);
    m_MouseY = PlotY(y);
    if (!panMode && !zoomMode) DrawMouseCoord();
}

void CLFFt::MouseUp1(Qt::MouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
    panMode = false;
    zoomMode = false;
    if (selectMode && MouseControl && selectionRect) {
        drawSelectionRect();
        const PageRect r = *selectionRect;
        selectionRect.reset();
        // The bottom row is the lower Y limit: Y grows upward.
        SetXYMinMax(PlotX(r.left), PlotX(r.right), PlotY(r.bottom), PlotY(r.top));
    }
    selectionRect.reset();
    selectMode = false;
}

void CLFFt::DblClick1() {
    if (OnDblClick) OnDblClick(this);
    if (MouseControl) {
        FindYMaxMin();
        FindXMaxMin();
        DrawPlotsAndLabels();
    }
}

void CLFFt::DrawMouseCoord() {
    if (!m_ShowCoordinates || !controlVisible()) return;
    coordPage.SetFont(m_MouseCoordFont);
    coordPage.Clear(m_Color);
    Canvas& c = coordPage.canvas;
    c.textOut(0, 0,
              QStringLiteral("x = ") +
                  floatToStrF(m_MouseX, m_XLabelFormat, m_XLabelPrecision, m_XLabelDigits));
    const QString second = QStringLiteral("y = ") +
                           floatToStrF(m_MouseY, m_YLabelFormat, m_YLabelPrecision, m_YLabelDigits);
    c.textOut(0, c.textHeight(second) + 3, second);
    UpdatePaintPage(&coordPage);
}

// The control's own mouse events only fire the events, as a paint box does;
// the owner drives the gestures through MouseDown1 and its siblings.
void CLFFt::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown)
        OnMouseDown(this, e->button(), shiftStateOf(e->modifiers(), e->buttons()),
                    e->position().toPoint().x(), e->position().toPoint().y());
}

void CLFFt::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove)
        OnMouseMove(this, shiftStateOf(e->modifiers(), e->buttons()), e->position().toPoint().x(),
                    e->position().toPoint().y());
}

void CLFFt::mouseReleaseEvent(QMouseEvent* e) {
    if (OnMouseUp)
        OnMouseUp(this, e->button(), shiftStateOf(e->modifiers(), e->buttons()),
                  e->position().toPoint().x(), e->position().toPoint().y());
}

// The second press of a double click: only the left button makes it a
// double-click; then, for any button, it is reported as a press with the
// double flag, so a handler that pairs presses with releases sees both.
void CLFFt::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
    if (OnMouseDown)
        OnMouseDown(this, e->button(),
                    shiftStateOf(e->modifiers(), e->buttons()) | TShift::ssDouble,
                    e->position().toPoint().x(), e->position().toPoint().y());
}
