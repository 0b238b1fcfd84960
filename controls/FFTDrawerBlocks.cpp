// The plot component's band blocks: equaliser-style handles on the plot page,
// the Q block of the active one, and user grid lines.
#include "controls/FFTDrawer.h"

#include "platform/DebugOutput.h"

#include <algorithm>

namespace {
// The Q spread factor is a single-precision constant; its double value
// (0.2000000030) is what the offsets are computed with.
constexpr double kQFactor = double(0.2f);
} // namespace

// Draws the handles of the first min(m_dp_BlockNum, 15) blocks, skipping hidden ones, from the
// state DrawBlock stores. Type 0 is a circle and type 1 a square, each 10 pixels across around the
// block's screen point with its caption 18 pixels above. Any other type draws nothing. The canvas
// font, brush, pen colour, width and style are saved and restored, so callers keep their drawing
// state. UpdatePaintPage runs this before every page copy.
void CLFFt::BlockPaint() {
    Canvas& c = plotPage.canvas;
    const CanvasFont savedFont = c.font();
    const TColor savedBrush = c.brushColor();
    const TColor savedPen = c.penColor();
    const int savedWidth = c.penWidth();
    const Canvas::PenStyle savedStyle = c.penStyle();
    c.setPenWidth(1);
    const int count = std::min<int>(m_dp_BlockNum, 15);
    for (int i = 0; i < count; ++i) {
        const auto k = size_t(i);
        if (blockHidden[k] != 0) continue;
        const double sx = ScreenX(blockX[k]);
        const double sy = ScreenY(blockY[k]);
        c.setPenColor(blockPenColor[k]);
        c.setFontColor(blockFontColor[k]);
        c.setBrushColor(blockFillColor[k]);
        if (blockType[k] == 0) {
            c.ellipse(truncPx(sx - 5), truncPx(sy - 5), truncPx(sx + 5), truncPx(sy + 5));
            // The caption alternates by index parity: blocks 0 and 2 read "HP", blocks 1 and 3
            // read "LP".
            c.textOut(truncPx(sx - 5), truncPx(sy - 18),
                      i % 2 == 0 ? QStringLiteral("HP") : QStringLiteral("LP"));
        } else if (blockType[k] == 1) {
            // The number wraps every ten blocks: block 12 is labelled "3".
            c.textOut(truncPx(sx - 3), truncPx(sy - 18), QString::number(i % 10 + 1));
            c.rectangle(truncPx(sx - 5), truncPx(sy - 5), truncPx(sx + 5), truncPx(sy + 5));
        }
    }
    c.setFont(savedFont);
    c.setBrushColor(savedBrush);
    c.setPenColor(savedPen);
    c.setPenWidth(savedWidth);
    c.setPenStyle(savedStyle);
}

// Draws two 10-pixel squares on either side of the block, joined by a dotted line through its
// centre row. A hidden block or an invalid index draws nothing. The pen and brush are restored in
// both cases.
void CLFFt::DrawQBlock(int index) {
    if (!validBlock(index)) return;
    const auto k = size_t(index);
    Canvas& c = plotPage.canvas;
    const double sx = ScreenX(blockX[k]);
    const double sy = ScreenY(blockY[k]);
    const TColor savedBrush = c.brushColor();
    const TColor savedPen = c.penColor();
    const Canvas::PenStyle savedStyle = c.penStyle();
    if (blockHidden[k] == 0) {
        // The spread grows with the Q index. For example, q = 50 gives w = trunc(10.00000015) =
        // 10, so a block at sx = 100 has its squares starting at L = 73 and R = 117.
        const int w = truncPx(blockQIndex[k] * kQFactor);
        const int L = truncPx(sx - 15 - w - 2);
        const int R = truncPx(sx + 5 + w + 2);
        const int T = truncPx(sy - 5);
        const int B = truncPx(sy + 5);
        c.setBrushColor(blockFillColor[k]);
        c.setPenColor(blockPenColor[k]);
        c.setPenStyle(Canvas::PenStyle::Solid);
        c.rectangle(L, T, L + 10, B);
        c.rectangle(R, T, R + 10, B);
        c.setPenStyle(Canvas::PenStyle::Dot);
        c.moveTo(L + 5, truncPx(sy));
        c.lineTo(R + 5, truncPx(sy));
        platform::debugOutput("draw qblock  with qindex " + QByteArray::number(index));
    }
    c.setPenStyle(savedStyle);
    c.setBrushColor(savedBrush);
    c.setPenColor(savedPen);
}

// Only records the block's state; the handle appears when UpdatePaintPage calls BlockPaint. Note
// that y comes before x, and only the low 8 bits of type are kept.
void CLFFt::DrawBlock(double y, double x, TColor fillColor, TColor penColor, TColor fontColor,
                      int index, int type, bool hidden) {
    if (!validBlock(index)) return;
    const auto k = size_t(index);
    blockX[k] = x;
    blockY[k] = y;
    blockType[k] = quint8(type & 0xFF);
    blockHidden[k] = hidden ? 1 : 0;
    blockFillColor[k] = fillColor;
    blockPenColor[k] = penColor;
    blockFontColor[k] = fontColor;
    plotPage.canvas.setPenWidth(1);
    UpdatePaintPage(&plotPage);
}

// Nothing is repainted here; the new Q index shows at the next DrawQBlock.
void CLFFt::setQIndex(quint8 q, int index) {
    if (validBlock(index)) blockQIndex[size_t(index)] = q;
}

// Counts above 15 are refused, matching the cap in BlockPaint.
void CLFFt::setBlockNum(quint8 value) {
    if (value > 15 || value == m_dp_BlockNum) return;
    m_dp_BlockNum = value;
    UpdatePaintPage(&plotPage);
}

// The index must be below the current block count.
void CLFFt::setActiveBlockindex(quint8 value) {
    if (value >= m_dp_BlockNum || value == m_dp_ActiveBlock) return;
    m_dp_ActiveBlock = value;
    DrawAllPlots();
}

// Zero is refused, as is the current value.
void CLFFt::setMon_OffsetX(quint8 value) {
    if (value == 0 || value == m_dp_mon_OffsetX) return;
    m_dp_mon_OffsetX = value;
    UpdatePaintPage(&plotPage);
}

void CLFFt::setMon_OffsetY(quint8 value) {
    if (value == 0 || value == m_dp_mon_OffsetY) return;
    m_dp_mon_OffsetY = value;
    UpdatePaintPage(&plotPage);
}

QPoint CLFFt::GetBlockPos(int index) const {
    if (!validBlock(index)) return QPoint(0, 0);
    return QPoint(truncPx(blockX[size_t(index)]), truncPx(blockY[size_t(index)]));
}

// Uses the same offsets as DrawQBlock, but applied to the stored block X with no ScreenX mapping
// and no truncation. For example, x = 100 and q = 50 give about 72.99999985.
double CLFFt::getQBlock_leftX(int index) const {
    if (!validBlock(index)) return 0;
    return blockX[size_t(index)] - 15 - kQFactor * blockQIndex[size_t(index)] - 2;
}

double CLFFt::getQBlock_RightX(int index) const {
    if (!validBlock(index)) return 0;
    return blockX[size_t(index)] + 5 + kQFactor * blockQIndex[size_t(index)] + 2;
}

// Draws a vertical line the full page height at the mapped x.
void CLFFt::DrawUserGrid(double x, TColor colour) {
    Canvas& c = plotPage.canvas;
    c.setPenColor(colour);
    const int sx = truncPx(ScreenX(x));
    c.moveTo(sx, 0);
    c.lineTo(sx, plotPage.height());
    UpdatePaintPage(&plotPage);
}

// Draws a vertical line from the point to the page's middle row, always from the upper end to the
// lower.
void CLFFt::DrawUserGrid(double x, double y, TColor colour) {
    Canvas& c = plotPage.canvas;
    c.setPenColor(colour);
    const double sx = ScreenX(x);
    const double sy = ScreenY(y);
    const int mid = plotPage.height() / 2;
    if (sy <= mid) {
        c.moveTo(truncPx(sx), truncPx(sy));
        c.lineTo(truncPx(sx), mid);
    } else {
        c.moveTo(truncPx(sx), mid);
        c.lineTo(truncPx(sx), truncPx(sy));
    }
    UpdatePaintPage(&plotPage);
}

// The 7-pixel square is drawn at once, even for an invalid index; a valid index also stores
// position, colour and hidden flag in that block's slot.
void CLFFt::DrawUserGrid(double y, double x, TColor colour, int index, bool hidden) {
    Canvas& c = plotPage.canvas;
    c.setPenColor(colour);
    const double sx = ScreenX(x);
    const double sy = ScreenY(y);
    if (validBlock(index)) {
        blockX[size_t(index)] = x;
        blockY[size_t(index)] = y;
        blockFillColor[size_t(index)] = colour;
    }
    c.setPenWidth(1);
    c.rectangle(truncPx(sx - 3), truncPx(sy - 3), truncPx(sx + 4), truncPx(sy + 4));
    if (validBlock(index)) blockHidden[size_t(index)] = hidden ? 1 : 0;
    UpdatePaintPage(&plotPage);
}
