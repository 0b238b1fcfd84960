/*
 * Lays out and runs a routing matrix panel: two grids of painted cross-points (FBC buses ×
 * channels, and output buses × sources), row, mark and column caption labels, and the guide lines
 * between them. The panel paints the cross-points itself and finds the one under the mouse for
 * press, move and release, so each cross-point's click reaches fbcBtnSwitchClick or
 * outMixerSwitchClick through its OnClick. Each click flips the cross-point's colour and stores 1
 * or 0 in a status array, and the getters read that array. Every layout setter ends in Repaint,
 * which re-places buttons and labels from rowTop, fbcLeft and busLeft, then recomputes the label
 * masks.
 */
#include "controls/CMatrixControl.h"

#include "controls/PaintedButton.h"
#include "controls/PixelMath.h"
#include "controls/RzLabel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <vector>

namespace {
// Row and column steps within a group; between groups rowTop steps by m_vrGap + 16 and busLeft by
// kGroupGap.
constexpr int kRowPitch = 17;
constexpr int kColumnPitch = 27;
constexpr int kGroupGap = 46; // column pitch of bus 8 after bus 7 and of bus 10 after bus 9
// Output buses and sources with these indices form the net-to-net block that setIsCloseNet locks,
// and busLeft(kNetFirst) is where the channel and FBC lines end.
constexpr int kNetFirst = 10, kNetLast = 17;
constexpr TColor kPlainGray = 0x808080;

// A horizontal or vertical line from (x0, y0) up to, not including, (x1, y1),
// drawn only where it meets the area being painted.
void axisLine(QPainter& p, const QRect& dirty, int x0, int y0, int x1, int y1, const QColor& c) {
    // The end point is left out in either direction: (10, 3) to (5, 3) fills x 6 to 10; a diagonal
    // or zero-length call leaves r null, and a null rect never intersects, so nothing is drawn.
    QRect r;
    if (y0 == y1 && x1 != x0)
        r = x1 > x0 ? QRect(x0, y0, x1 - x0, 1) : QRect(x1 + 1, y0, x0 - x1, 1);
    else if (x0 == x1 && y1 != y0)
        r = y1 > y0 ? QRect(x0, y0, 1, y1 - y0) : QRect(x0, y1 + 1, 1, y0 - y1);
    if (r.intersects(dirty)) p.fillRect(r, c);
}
} // namespace

// Built once on first call and shared by the row labels and, for the first kOutBuses entries, the
// column captions.
const std::array<QString, CMatrix::kChannels>& CMatrix::channelNames() {
    static const std::array<QString, kChannels> names{
        QStringLiteral(" Local  01"), QStringLiteral(" Local  02"), QStringLiteral(" Local  03"),
        QStringLiteral(" Local  04"), QStringLiteral(" Local  05"), QStringLiteral(" Local  06"),
        QStringLiteral(" Local  07"), QStringLiteral(" Local  08"), QStringLiteral(" Vel 9 "),
        QStringLiteral(" Vel 10 "),   QStringLiteral(" Net  01"),   QStringLiteral(" Net  02"),
        QStringLiteral(" Net  03"),   QStringLiteral(" Net  04"),   QStringLiteral(" Net  05"),
        QStringLiteral(" Net  06"),   QStringLiteral(" Net  07"),   QStringLiteral(" Net  08")};
    return names;
}

// At 1024 × 508 the indentations come out as int(128.0) = 128 and int(90.424) = 90.
CMatrix::CMatrix(QWidget* parent) : RzPanel(parent) {
    resize(1024, 508);
    m_lefIndentation = int(width() * 0.125);
    m_topIndentation = int(height() * 0.178);
    initial_FBCAryBtn();
    initial_outMixerBtn(); // placed relative to the FBC columns
    createLabelMark();
    setIsCloseNet(false);
    // Runs after the buttons and labels exist, because it reads both their geometries.
    uncoverCrossPoints();
}

// The tag is the cross-point's flat index in its grid; the click handlers decode it and check it
// against the array slot.
PaintedButton* CMatrix::makeButton(int tag) {
    auto* b = new PaintedButton(this);
    b->resize(kButtonWidth, kButtonHeight);
    b->setColor(kPlainGray);
    b->setThemeAware(false);
    b->setShowFocusRect(false);
    b->setTag(tag);
    return b;
}

void CMatrix::initial_FBCAryBtn() {
    for (int b = 0; b < kFbcBuses; ++b)
        for (int ch = 0; ch < kChannels; ++ch) {
            // Tag b * kChannels + ch: with 18 channels, bus 2 channel 4 gets 40.
            PaintedButton* btn = makeButton(b * kChannels + ch);
            btn->move(fbcLeft(b), rowTop(ch));
            connect(btn, &PaintedButton::OnClick, this, &CMatrix::fbcBtnSwitchClick);
            m_fbcButtons[size_t(b)][size_t(ch)] = btn;
        }
}

void CMatrix::initial_outMixerBtn() {
    for (int i = 0; i < kOutBuses; ++i)
        for (int s = 0; s < kSources; ++s) {
            PaintedButton* btn = makeButton(i * kSources + s);
            btn->move(busLeft(i), rowTop(s));
            connect(btn, &PaintedButton::OnClick, this, &CMatrix::outMixerSwitchClick);
            m_outButtons[size_t(i)][size_t(s)] = btn;
        }
}

void CMatrix::createLabelMark() {
    auto label = [this](const QString& text) {
        auto* l = new RzLabel(this);
        l->setAutoSize(false);
        l->setCaption(text);
        l->setBorderInner(BorderStyle::Groove);
        return l;
    };
    for (int ch = 0; ch < kChannels; ++ch) {
        RzLabel* l = label(channelNames()[size_t(ch)]);
        l->setAlignment(Qt::AlignCenter);
        l->setTransparent(false);
        l->setColor(m_markLabelBackColor);
        l->setGeometry(truncPx(m_leftMarkIndentation), rowTop(ch), 100, 16);
        m_rowLabels[size_t(ch)] = l;
    }
    // The four FBC captions and the WhiteNoise caption sit on the rows after the last channel,
    // kChannels to kChannels + 4, left of the first output bus.
    for (int k = 0; k < 5; ++k) {
        RzLabel* l = label(k < 4 ? QStringLiteral("FBC") + QString::number(k + 1)
                                 : QStringLiteral("WhiteNoise"));
        l->setAlignment(Qt::AlignCenter);
        l->setTransparent(false);
        l->setColor(m_markLabelBackColor);
        l->setGeometry(busLeft(0) - 90, rowTop(kChannels + k), 80, 16);
        m_markLabels[size_t(k)] = l;
    }
    // Column captions reuse the channel names, one per output bus, rotated by m_headlabelAngle.
    for (int i = 0; i < kOutBuses; ++i) {
        RzLabel* l = label(channelNames()[size_t(i)]);
        l->setAngle(m_headlabelAngle);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setGeometry(busLeft(i) + 6, 1, 18, headLabelHeight());
        m_headLabels[size_t(i)] = l;
    }
}

// The indentations and the gap take any int, so the positions are summed in
// doubles (exact at these sizes) and saturated: far-off values put the grid
// far off the panel instead of overflowing. Small offsets added to a
// saturated position stay well inside int.
int CMatrix::rowTop(int r) const {
    // With T = 90 and m_vrGap 0: row 7 is 209, row 8 is 225, row 9 is 242, row 10 is 258, row 17
    // is 377 and row 18 is 393, so each group boundary steps by G + 16 instead of 17.
    const double T = m_topIndentation, G = m_vrGap;
    const double y7 = T + kRowPitch * 7;
    const double y9 = y7 + G + 16 + kRowPitch;
    const double y17 = y9 + G + 16 + kRowPitch * 7;
    if (r <= 7) return truncPx(T + kRowPitch * r);
    if (r <= 9) return truncPx(y7 + G + 16 + kRowPitch * (r - 8));
    if (r <= 17) return truncPx(y9 + G + 16 + kRowPitch * (r - 10));
    return truncPx(y17 + G + 16 + kRowPitch * (r - 18));
}

int CMatrix::fbcLeft(int bus) const {
    // Bus 0 is the rightmost FBC column: with L = 128, bus 0 is at 209 and bus 3 at 128.
    return truncPx(double(m_lefIndentation) + kColumnPitch * (3 - bus));
}

int CMatrix::busLeft(int i) const {
    // fbc0 equals fbcLeft(0). With L = 128 outside the reduced layout, x0 is 335, bus 7 is 524,
    // bus 8 is 570, bus 9 is 597 and bus 10 is 643; the reduced layout starts the output grid 78
    // left of fbc0, where the hidden FBC columns were.
    const double fbc0 = double(m_lefIndentation) + kColumnPitch * 3;
    const double x0 = m_isOrv88 ? fbc0 - 78 : fbc0 + 126;
    const double x7 = x0 + kColumnPitch * 7;
    const double x9 = x7 + kGroupGap + kColumnPitch;
    if (i <= 7) return truncPx(x0 + kColumnPitch * i);
    if (i <= 9) return truncPx(x7 + kGroupGap + kColumnPitch * (i - 8));
    return truncPx(x9 + kGroupGap + kColumnPitch * (i - 10));
}

int CMatrix::headLabelHeight() const {
    // A top indentation under 20 leaves no room for the column captions.
    return truncPx(std::max(0.0, double(m_topIndentation) - 20));
}

// Out-of-range indices give nullptr rather than reading past the arrays.
PaintedButton* CMatrix::fbcButton(int bus, int channel) const {
    if (bus < 0 || bus >= kFbcBuses || channel < 0 || channel >= kChannels) return nullptr;
    return m_fbcButtons[size_t(bus)][size_t(channel)];
}

PaintedButton* CMatrix::outButton(int bus, int source) const {
    if (bus < 0 || bus >= kOutBuses || source < 0 || source >= kSources) return nullptr;
    return m_outButtons[size_t(bus)][size_t(source)];
}

void CMatrix::placeButtons() {
    // The reduced layout hides every FBC cross-point.
    const bool shown = !m_isOrv88;
    for (int b = 0; b < kFbcBuses; ++b)
        for (int ch = 0; ch < kChannels; ++ch) {
            PaintedButton* btn = m_fbcButtons[size_t(b)][size_t(ch)];
            btn->move(fbcLeft(b), rowTop(ch));
            btn->setVisible(shown);
        }
    for (int i = 0; i < kOutBuses; ++i)
        for (int s = 0; s < kSources; ++s) {
            PaintedButton* btn = m_outButtons[size_t(i)][size_t(s)];
            btn->move(busLeft(i), rowTop(s));
            // Reduced away are the Vel buses and rows (8 and 9) and every source row from
            // kChannels on, the FBC and noise rows.
            const bool reducedAway = i == 8 || i == 9 || s == 8 || s == 9 || s >= kChannels;
            btn->setVisible(shown || !reducedAway);
        }
}

// Only the Vel row labels and column captions and the mark labels change visibility here; the
// others keep what they had.
void CMatrix::placeLabels() {
    const bool shown = !m_isOrv88;
    for (int ch = 0; ch < kChannels; ++ch) {
        RzLabel* l = m_rowLabels[size_t(ch)];
        l->move(truncPx(m_leftMarkIndentation), rowTop(ch));
        l->setColor(m_markLabelBackColor);
        if (ch == 8 || ch == 9) l->setVisible(shown);
    }
    for (int k = 0; k < 5; ++k) {
        RzLabel* l = m_markLabels[size_t(k)];
        l->move(busLeft(0) - 90, rowTop(kChannels + k));
        l->setColor(m_markLabelBackColor);
        l->setFont(font());
        l->setVisible(shown);
    }
    for (int i = 0; i < kOutBuses; ++i) {
        RzLabel* l = m_headLabels[size_t(i)];
        l->setGeometry(busLeft(i) + 6, 2, 18, headLabelHeight());
        l->setColor(m_headlabelBackColor);
        l->setFont(font());
        if (i == 8 || i == 9) l->setVisible(shown);
    }
}

// uncoverCrossPoints must come last: it reads the visibility and geometry that placeButtons and
// placeLabels have just set.
void CMatrix::doRepaint() {
    placeButtons();
    placeLabels();
    uncoverCrossPoints();
}

// The cross-points are painted by the panel, beneath its child widgets, so a
// label moved over the grid (by the indentations) would hide them and take
// their clicks. Each label gives up the pixels of the shown cross-points it
// overlaps: the cross-points show and take clicks there, the label keeps the
// rest of its face.
void CMatrix::uncoverCrossPoints() {
    std::vector<QRect> shown;
    shown.reserve(kFbcBuses * kChannels + kOutBuses * kSources);
    for (const auto& bus : m_fbcButtons)
        for (const PaintedButton* b : bus)
            if (b->isVisible()) shown.push_back(b->geometry());
    for (const auto& bus : m_outButtons)
        for (const PaintedButton* b : bus)
            if (b->isVisible()) shown.push_back(b->geometry());
    // keep is in the label's own coordinates, so each overlapping cross-point is moved by minus
    // the label's top-left before it is cut out.
    auto uncover = [&](RzLabel* l) {
        const QRect area = l->geometry();
        QRegion keep(l->rect());
        bool covered = false;
        for (const QRect& r : shown)
            if (r.intersects(area)) {
                keep -= r.translated(-area.topLeft());
                covered = true;
            }
        // A label with no overlap drops any mask left from an earlier layout.
        if (!covered)
            l->clearMask();
        else if (keep.isEmpty())
            // An empty mask would mean no mask; a region outside the label
            // leaves nothing of it to show or to click.
            l->setMask(QRegion(-1, -1, 1, 1));
        else
            l->setMask(keep);
    };
    for (RzLabel* l : m_rowLabels)
        uncover(l);
    for (RzLabel* l : m_markLabels)
        uncover(l);
    for (RzLabel* l : m_headLabels)
        uncover(l);
}

void CMatrix::Update() {
    doRepaint();
}

// Re-places everything now but only schedules the paint; m_repaintCount counts these calls.
void CMatrix::Repaint() {
    Update();
    ++m_repaintCount;
    update();
}

// Emitted after each click has stored the new status, so a listener can read it through the
// getters.
void CMatrix::Change() {
    emit OnChange(this);
}

void CMatrix::Paint(QPainter& p) {
    RzPanel::Paint(p);
    // m_dirty is set only inside paintEvent; a Paint call outside one treats the whole panel as
    // dirty.
    const QRect dirty = m_dirty.isEmpty() ? rect() : m_dirty;
    // Lines go first so the cross-points cover them.
    drawLine(p, dirty);
    auto paintButton = [&](const PaintedButton* b) {
        // Only cross-points meeting the dirty area are painted, so the repaint after one click
        // touches one button's area, not the whole grid.
        if (dirty.intersects(b->geometry())) b->paint(p, palette());
    };
    for (const auto& bus : m_fbcButtons)
        for (const PaintedButton* b : bus)
            paintButton(b);
    for (const auto& bus : m_outButtons)
        for (const PaintedButton* b : bus)
            paintButton(b);
}

void CMatrix::paintEvent(QPaintEvent* event) {
    // Hands the event's area to Paint through m_dirty for the span of the base class's paint, then
    // clears it.
    m_dirty = event->rect();
    RzPanel::paintEvent(event);
    m_dirty = QRect();
}

void CMatrix::drawLine(QPainter& p, const QRect& dirty) {
    const QColor line = toQColor(m_lineColor, palette());
    // With L = 128 the channel lines start at x 88, left of the FBC columns.
    const int lineStart = truncPx(double(m_lefIndentation) - 40);
    const int top = rowTop(0) - 20;
    for (int i = 0; i < kOutBuses; ++i) {
        if (m_isOrv88 && (i == 8 || i == 9)) continue;
        // The +13 offset puts each bus line on the same x as its column caption would place it,
        // near the middle of the cross-point column.
        const int x = busLeft(i) + 13;
        // Outside the reduced layout the bus lines run down through the FBC and noise rows to row
        // 22; in the reduced one they stop at row 17.
        axisLine(p, dirty, x, top, x, rowTop(m_isOrv88 ? 17 : 22), line);
    }
    for (int r = 0; r < kChannels; ++r)
        axisLine(p, dirty, lineStart, rowTop(r) + 8, busLeft(kNetFirst), rowTop(r) + 8, line);
    if (!m_isOrv88) {
        for (int b = 0; b < kFbcBuses; ++b) {
            const int xb = fbcLeft(b) + 13;
            const int y = rowTop(kChannels + b) + 8;
            axisLine(p, dirty, xb, y, busLeft(kNetFirst), y, line);
            // Each FBC bus gets an L: down from under the last channel row to its own FBC row,
            // then across to the first net column.
            axisLine(p, dirty, xb, rowTop(17) + 16, xb, y, line);
        }
        const RzLabel* noise = m_markLabels[4];
        // The noise line is drawn at the label's vertical centre, from its left edge to the last
        // net column.
        const int y = noise->y() + noise->height() / 2;
        axisLine(p, dirty, noise->x(), y, busLeft(kNetLast), y, line);
    } else {
        // The reduced layout paints the Vel pieces over in the panel colour.
        const QColor face = panelColor();
        for (int i : {8, 9}) {
            const int x = busLeft(i) + 13;
            axisLine(p, dirty, x, top, x, rowTop(0), face);
        }
        // The loop above has already drawn rows 8 and 9 in the line colour, so this must follow it
        // to hide them.
        for (int r : {8, 9})
            axisLine(p, dirty, lineStart, rowTop(r) + 8, busLeft(kNetFirst), rowTop(r) + 8, face);
    }
}

// Output cross-points are checked before FBC ones, and only visible ones count; with no hit the
// press falls through to the base class.
PaintedButton* CMatrix::buttonAt(const QPoint& pos) const {
    for (const auto& bus : m_outButtons)
        for (PaintedButton* b : bus)
            if (b->isVisible() && b->geometry().contains(pos)) return b;
    for (const auto& bus : m_fbcButtons)
        for (PaintedButton* b : bus)
            if (b->isVisible() && b->geometry().contains(pos)) return b;
    return nullptr;
}

void CMatrix::mousePressEvent(QMouseEvent* event) {
    PaintedButton* b =
        event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : nullptr;
    if (!b) {
        RzPanel::mousePressEvent(event);
        return;
    }
    // A disabled cross-point swallows the press, as a disabled button would.
    if (b->acceptsClick()) {
        m_pressed = b;
        b->setDown(true);
    }
    // The press is accepted even when the cross-point refuses it, so the base class never sees it.
    event->accept();
}

void CMatrix::mouseMoveEvent(QMouseEvent* event) {
    // While held, the cross-point looks pressed only while the pointer is over it, as a button
    // does when dragged off and back.
    if (m_pressed) m_pressed->setDown(m_pressed->geometry().contains(event->position().toPoint()));
    RzPanel::mouseMoveEvent(event);
}

void CMatrix::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        RzPanel::mouseReleaseEvent(event);
        return;
    }
    // m_pressed is cleared before click() so a handler that triggers more mouse events finds no
    // pressed cross-point.
    const QPointer<PaintedButton> b = m_pressed;
    m_pressed = nullptr;
    b->setDown(false);
    // A release outside the pressed cross-point cancels the click.
    if (b->geometry().contains(event->position().toPoint())) b->click();
    event->accept();
}

// The colour is the toggle state: exactly the off colour becomes on (1), any other becomes off
// (0).
quint8 CMatrix::toggle(PaintedButton* button) {
    if (button->color() == m_uactiveColor) {
        button->setColor(m_activeColor);
        return 1;
    }
    // Any other colour, the off colour of an earlier setting included, means on.
    button->setColor(m_uactiveColor);
    return 0;
}

void CMatrix::fbcBtnSwitchClick(QObject* sender) {
    auto* btn = qobject_cast<PaintedButton*>(sender);
    if (!btn) return;
    const int tag = btn->tag();
    // The range check runs before the array is indexed (|| stops early), and the slot must hold
    // this very button, so a stray sender with a matching tag is ignored.
    const int b = tag / kChannels, ch = tag % kChannels;
    if (tag < 0 || tag >= kFbcBuses * kChannels || m_fbcButtons[size_t(b)][size_t(ch)] != btn)
        return;
    m_lastFbcTag = tag;
    // FBC bus b maps to active index 12 + b.
    m_activeindex = 12 + b;
    m_fbcStatus[size_t(b)][size_t(ch)] = toggle(btn);
    Change();
}

void CMatrix::outMixerSwitchClick(QObject* sender) {
    auto* btn = qobject_cast<PaintedButton*>(sender);
    if (!btn) return;
    const int tag = btn->tag();
    const int i = tag / kSources, s = tag % kSources;
    if (tag < 0 || tag >= kOutBuses * kSources || m_outButtons[size_t(i)][size_t(s)] != btn) return;
    m_lastOutTag = tag;
    // Output buses 0 to 8 keep their index, bus 9 becomes 10, and bus 10 and up add 6 (10 → 16, 17
    // → 23), leaving 12 + b free for the FBC handler.
    m_activeindex = i <= 8 ? i : i == 9 ? 10 : i + 6;
    m_outStatus[size_t(i)][size_t(s)] = toggle(btn);
    Change();
}

void CMatrix::setBtnStatus(PaintedButton* button, bool on) {
    // A disabled cross-point, such as a locked net one, keeps its colour; the callers still store
    // the new status.
    if (!button || !button->isEnabled()) return;
    button->setColor(on ? m_activeColor : m_uactiveColor);
}

// True for the off colour, the same colour test toggle uses for off.
bool CMatrix::getStatusValue(const PaintedButton* button) const {
    return button && button->color() == m_uactiveColor;
}

// Unlike a click, this sets the state directly and emits no OnChange; indices out of range are
// ignored.
void CMatrix::setFBC_ConnectStatus(bool on, int channel, int bus) {
    if (bus < 0 || bus >= kFbcBuses || channel < 0 || channel >= kChannels) return;
    setBtnStatus(m_fbcButtons[size_t(bus)][size_t(channel)], on);
    m_fbcStatus[size_t(bus)][size_t(channel)] = on ? 1 : 0;
}

void CMatrix::setOutputMixer_ConnectStatus(bool on, int bus, int source) {
    if (bus < 0 || bus >= kOutBuses || source < 0 || source >= kSources) return;
    setBtnStatus(m_outButtons[size_t(bus)][size_t(source)], on);
    m_outStatus[size_t(bus)][size_t(source)] = on ? 1 : 0;
}

bool CMatrix::getStatusOfFBC(int channel, int bus) const {
    if (bus < 0 || bus >= kFbcBuses || channel < 0 || channel >= kChannels) return false;
    return m_fbcStatus[size_t(bus)][size_t(channel)] > 0;
}

bool CMatrix::getStatusOfOutputMixer(int bus, int source) const {
    if (bus < 0 || bus >= kOutBuses || source < 0 || source >= kSources) return false;
    return m_outStatus[size_t(bus)][size_t(source)] > 0;
}

// Rewrites every cross-point's colour from its stored status, so buttons pick up a new on or off
// colour.
void CMatrix::refleshControl() {
    for (int b = 0; b < kFbcBuses; ++b)
        refleshFBC_WithBusindex(b);
    for (int i = 0; i < kOutBuses; ++i)
        refleshOutput_WithBusindex(i);
}

void CMatrix::refleshFBC_WithBusindex(int bus) {
    if (bus < 0 || bus >= kFbcBuses) return;
    for (int ch = 0; ch < kChannels; ++ch)
        setFBC_ConnectStatus(m_fbcStatus[size_t(bus)][size_t(ch)] > 0, ch, bus);
}

void CMatrix::refleshOutput_WithBusindex(int bus) {
    if (bus < 0 || bus >= kOutBuses) return;
    for (int s = 0; s < kSources; ++s)
        setOutputMixer_ConnectStatus(m_outStatus[size_t(bus)][size_t(s)] > 0, bus, s);
}

void CMatrix::setActiveColor(TColor c) {
    if (c == m_activeColor) return;
    m_activeColor = c;
    // Recolouring first keeps toggle's colour test right: off buttons still in an old off colour
    // would otherwise read as on.
    refleshControl();
}

void CMatrix::setUnactiveColor(TColor c) {
    if (c == m_uactiveColor) return;
    m_uactiveColor = c;
    refleshControl();
    // Here the recolour is also followed by a full re-layout and a scheduled paint.
    Repaint();
}

void CMatrix::setLeftIndentation(int v) {
    if (v == m_lefIndentation) return;
    m_lefIndentation = v;
    Repaint();
}

void CMatrix::setTopIndentation(int v) {
    if (v == m_topIndentation) return;
    m_topIndentation = v;
    Repaint();
}

void CMatrix::setLeftMarkIndentation(int v) {
    if (v == m_leftMarkIndentation) return;
    m_leftMarkIndentation = v;
    Repaint();
}

void CMatrix::setVrGap(int v) {
    if (v == m_vrGap) return;
    m_vrGap = v;
    Repaint();
}

void CMatrix::setLineColor(TColor c) {
    if (c == m_lineColor) return;
    m_lineColor = c;
    Repaint();
}

void CMatrix::setIsOrv88(bool on) {
    if (on == m_isOrv88) return;
    m_isOrv88 = on;
    Repaint();
}

void CMatrix::setMarkLabelBackColor(TColor c) {
    if (c == m_markLabelBackColor) return;
    m_markLabelBackColor = c;
    for (RzLabel* l : m_markLabels)
        l->setColor(c);
    for (RzLabel* l : m_rowLabels)
        l->setColor(c);
    Repaint();
}

void CMatrix::setHeadlabel_backColor(TColor c) {
    // No equality check: every call recolours the captions and repaints.
    m_headlabelBackColor = c;
    for (RzLabel* l : m_headLabels)
        l->setColor(c);
    Repaint();
}

void CMatrix::setHeadlabel_angle(int degrees) {
    m_headlabelAngle = degrees;
    for (RzLabel* l : m_headLabels)
        l->setAngle(degrees);
    Repaint();
}

// Locking disables the net-to-net cross-points and paints them the face colour; unlocking
// re-enables them in plain gray whatever their stored status, which this never changes.
void CMatrix::setIsCloseNet(bool locked) {
    if (locked != m_isNetClose) m_isNetClose = locked;
    for (int i = kNetFirst; i <= kNetLast; ++i)
        for (int s = kNetFirst; s <= kNetLast; ++s) {
            PaintedButton* b = m_outButtons[size_t(i)][size_t(s)];
            b->setEnabled(!locked);
            b->setColor(locked ? clBtnFace : kPlainGray);
        }
}
