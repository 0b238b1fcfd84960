/*
 * Lays out and runs two groups of numbered switch buttons, one choosing ducker sources and one
 * choosing BGM inputs, each with a "Local Input" and a "Network Input" row. Both groups share one
 * 24-entry index space: a button's tag is its slot in the button arrays and in the byte state
 * arrays. Clicks reach the two slot handlers, which check the sender with indexOf, update the
 * state bytes and the partner button in the other group, and end in Change, which emits OnChange.
 * The setters store a value and call Repaint, which runs doRePaint to recompute every child
 * position from the settings alone.
 */
#include "controls/DuckerSelectControl.h"

#include "controls/PixelMath.h"
#include "controls/RzLabel.h"
#include "controls/SwitcherButton.h"

#include <QFrame>

#include <cstring>

namespace {
// Caption of the button at an index, empty where there is none.
QString captionOf(int index) {
    // Both rows are numbered from 1, so index 18 gets "3" (18 - 15), the same caption as index 2.
    if (index >= 0 && index <= 7) return QString::number(index + 1);
    if (index >= 16 && index <= 23) return QString::number(index - 15);
    if (index == 8) return QStringLiteral("9");
    if (index == 10) return QStringLiteral("10");
    return {};
}
} // namespace

const std::array<int, 18>& CDuckerControl::buttonIndices() {
    // The order is the Local row 0-7, then the Network row 16-23, then the extra buttons 8 and 10.
    static const std::array<int, 18> order{0,  1,  2,  3,  4,  5,  6,  7, 16,
                                           17, 18, 19, 20, 21, 22, 23, 8, 10};
    return order;
}

CDuckerControl::CDuckerControl(QWidget* parent) : RzPanel(parent) {
    resize(650, 370);
    // With the 650x370 size just set, this is 185.
    m_topIdentation = height() / 2;
    m_rowPitch = m_widthOfSmallBtn;

    auto label = [this](const QString& text) {
        auto* l = new RzLabel(this);
        l->setCaption(text);
        return l;
    };
    // The labels and the separator must exist before doRePaint below, which moves all of them.
    m_sourceTitleLabel = label(m_title);
    m_sourceRowLabels = {label(QStringLiteral("Local Input")),
                         label(QStringLiteral("Network Input"))};
    m_bgmTitleLabel = label(QStringLiteral("BGM Setting"));
    m_bgmRowLabels = {label(QStringLiteral("Local Input")), label(QStringLiteral("Network Input"))};
    for (int i : buttonIndices()) {
        auto* s = new CSwitchButton(captionOf(i), this);
        // Both buttons of a slot carry the same tag, so indexOf also compares the sender with the
        // stored pointer to tell the groups apart.
        s->setTag(i);
        connect(s, &RzButton::OnClick, this, &CDuckerControl::DuckerSourceItemSlectBtnClick);
        m_sourceButtons[size_t(i)] = s;
        auto* b = new CSwitchButton(captionOf(i), this);
        b->setTag(i);
        connect(b, &RzButton::OnClick, this, &CDuckerControl::DuckerBGMItemSlectBtnClick);
        m_bgmButtons[size_t(i)] = b;
    }
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setGeometry(0, 0, width() - 2, 2);
    doRePaint();
    setCaption(QString());
    setBorderOuter(BorderStyle::Groove);
}

CSwitchButton* CDuckerControl::sourceButton(int index) const {
    return index >= 0 && index < kInputs ? m_sourceButtons[size_t(index)].data() : nullptr;
}

CSwitchButton* CDuckerControl::bgmButton(int index) const {
    return index >= 0 && index < kInputs ? m_bgmButtons[size_t(index)].data() : nullptr;
}

void CDuckerControl::placeButton(CSwitchButton* b, int x, int y) {
    if (!b) return; // deleted by the owner
    // The height is the width times 0.618: 45 gives 27.81 before truncPx.
    b->setGeometry(x, y, truncPx(m_widthOfSmallBtn), buttonHeight());
    b->setFont(m_btnFont);
    b->setUnSelectColor(m_unslectColor);
    b->setSelectColor(m_slectColor);
}

int CDuckerControl::buttonHeight() const {
    return truncPx(m_widthOfSmallBtn * 0.618);
}

// The setters refuse only values too large for the panel, so the sums are
// taken in doubles (exact at these sizes) and saturated: far-off values put
// the children far off the panel instead of overflowing. The positions follow
// from the settings alone, not from other children, which the owner may have
// deleted.
int CDuckerControl::layoutGroup(int titleTop, const std::array<RzLabel*, 2>& rows,
                                Buttons& buttons) {
    const double L = m_leftIndentation, G = m_leftRightGap, W = m_widthOfSmallBtn;
    std::array<int, 2> buttonTop{};
    for (int r = 0; r < 2; ++r) {
        // With a title at 5 and a pitch of 45, row labels sit at 26 and 102 and their buttons at
        // 47 and 123.
        const int rowTop = truncPx(titleTop + (double(m_rowPitch) + 31) * r + 21);
        rows[size_t(r)]->move(truncPx(3 * L), rowTop);
        buttonTop[size_t(r)] = rowTop + 21;
    }
    // Column k holds both index k and index k + 16; with L = 10, G = 6 and W = 45 it starts at 30
    // + 51k.
    auto left = [&](int k) { return truncPx(3 * L + (W + G) * k); };
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < 2; ++r)
            placeButton(buttons[size_t(k + 16 * r)], left(k), buttonTop[size_t(r)]);
    // Buttons 9 and 10 stand half a button's width right of column 7's right edge: 67.5 + 387 + 45
    // = 499.5 with the defaults.
    const int nineLeft = truncPx(W * 1.5 + left(7) + W);
    placeButton(buttons[8], nineLeft, buttonTop[0]);
    placeButton(buttons[10], nineLeft, buttonTop[1]);
    return buttonTop[1];
}

void CDuckerControl::doRePaint() {
    // Any value given to setRowPitch is overwritten here by the button width on every layout.
    m_rowPitch = m_widthOfSmallBtn;
    const int titleLeft = truncPx(m_leftIndentation - 1.0);
    m_sourceTitleLabel->move(titleLeft, 5);
    const int tenTop = layoutGroup(m_sourceTitleLabel->y(), m_sourceRowLabels, m_sourceButtons);
    // Under button 10, as tall as a button shows (never less than nothing).
    m_separator->move(m_separator->x(), tenTop + std::max(0, buttonHeight()) + 10);
    m_bgmTitleLabel->move(titleLeft, m_separator->y() + 11);
    layoutGroup(m_bgmTitleLabel->y(), m_bgmRowLabels, m_bgmButtons);
}

void CDuckerControl::Update() {
    doRePaint();
}

void CDuckerControl::Repaint() {
    Update();
    // Counts the repaint requests, then schedules a widget repaint.
    ++m_repaintCount;
    update();
}

void CDuckerControl::Change() {
    emit OnChange(this);
}

int CDuckerControl::indexOf(QObject* sender, const Buttons& buttons) const {
    auto* b = qobject_cast<CSwitchButton*>(sender);
    if (!b) return -1;
    const int i = b->tag();
    // Rejects a button whose tag is out of range or whose slot holds a different button, such as a
    // BGM button routed to the source handler.
    return i >= 0 && i < kInputs && buttons[size_t(i)] == b ? i : -1;
}

void CDuckerControl::DuckerSourceItemSlectBtnClick(QObject* sender) {
    const int i = indexOf(sender, m_sourceButtons);
    if (i < 0) return;
    const size_t k = size_t(i);
    CSwitchButton* bgm = m_bgmButtons[k];
    if (m_sourceStates[k]) {
        m_sourceStates[k] = 0;
        // Not null here: indexOf has just matched the sender to this slot.
        m_sourceButtons[k]->setSelected(false);
        if (bgm) bgm->setEnabled(true);
    } else {
        // Choosing a source clears and disables its BGM partner; dropping it re-enables the
        // partner but leaves its BGM state at zero.
        m_sourceStates[k] = 1;
        m_sourceButtons[k]->setSelected(true);
        m_bgmStates[k] = 0;
        if (bgm) {
            bgm->setSelected(false);
            bgm->setEnabled(false);
        }
    }
    Change();
}

void CDuckerControl::DuckerBGMItemSlectBtnClick(QObject* sender) {
    const int i = indexOf(sender, m_bgmButtons);
    if (i < 0) return;
    const size_t k = size_t(i);
    CSwitchButton* source = m_sourceButtons[k];
    if (m_bgmStates[k]) {
        m_bgmStates[k] = 0;
        m_bgmButtons[k]->setSelected(false);
        // The source partner is enabled or disabled only while the master-disabled flag is set;
        // the source state itself stays as it is.
        if (m_isMasterDisabled && source) source->setEnabled(true);
    } else {
        m_bgmButtons[k]->setSelected(true);
        m_bgmStates[k] = 1;
        if (m_isMasterDisabled && source) source->setEnabled(false);
    }
    Change();
}

void CDuckerControl::Reset() {
    // Source buttons keep their enabled state; only the BGM buttons are enabled again.
    m_sourceStates.fill(0);
    m_bgmStates.fill(0);
    for (int i : buttonIndices()) {
        if (CSwitchButton* s = m_sourceButtons[size_t(i)]) s->setSelected(false);
        if (CSwitchButton* b = m_bgmButtons[size_t(i)]) {
            b->setSelected(false);
            b->setEnabled(true);
        }
    }
}

quint8* CDuckerControl::getDuckerSourceAry(quint8* buffer) const {
    if (!buffer) return buffer;
    // The buffer must hold at least kInputs bytes; all 24 state bytes are copied over the zeroed
    // buffer.
    std::memset(buffer, 0, kInputs);
    std::memcpy(buffer, m_sourceStates.data(), kInputs);
    return buffer;
}

quint8* CDuckerControl::getDuckerBGMAry(quint8* buffer) const {
    if (!buffer) return buffer;
    std::memset(buffer, 0, kInputs);
    std::memcpy(buffer, m_bgmStates.data(), kInputs);
    return buffer;
}

void CDuckerControl::setDuckerSourceEnabledValue(bool value, int index) {
    // An index without a source button, such as 9 or 12, is ignored.
    if (!sourceButton(index)) return;
    const size_t k = size_t(index);
    m_sourceStates[k] = value ? 1 : 0;
    // The stored state and the button's enabled flag both take the value; true also drops the BGM
    // choice for that index.
    m_sourceButtons[k]->setEnabled(value);
    if (value) {
        m_bgmStates[k] = 0;
        if (CSwitchButton* b = m_bgmButtons[k]) b->setSelected(false);
    }
}

void CDuckerControl::setDuckerBGMEnabledValue(bool value, int index) {
    if (!bgmButton(index)) return;
    const size_t k = size_t(index);
    m_bgmStates[k] = value ? 1 : 0;
    m_bgmButtons[k]->setEnabled(value);
    if (value) {
        m_sourceStates[k] = 0;
        CSwitchButton* s = m_sourceButtons[k];
        // The source button is deselected only with the master-disabled flag, though its state is
        // cleared in any case.
        if (m_isMasterDisabled && s) s->setSelected(false);
    }
}

void CDuckerControl::RefleshControl() {
    for (int i : buttonIndices()) {
        const size_t k = size_t(i);
        CSwitchButton* s = m_sourceButtons[k];
        CSwitchButton* b = m_bgmButtons[k];
        if (s) s->setSelected(m_sourceStates[k] != 0);
        // The BGM state is cleared before the BGM button is shown below, so a slot that is a
        // source always shows an unselected, disabled BGM button.
        if (m_sourceStates[k] == 1) {
            m_bgmStates[k] = 0;
            if (b) b->setEnabled(false);
        }
        if (b) b->setSelected(m_bgmStates[k] != 0);
    }
}

void CDuckerControl::setIsMasterDisabled(bool on) {
    if (on == m_isMasterDisabled) return;
    // Only stored: it affects later BGM clicks and setDuckerBGMEnabledValue, with no relayout.
    m_isMasterDisabled = on;
}

void CDuckerControl::setRowPitch(int v) {
    if (v == m_rowPitch) return;
    m_rowPitch = v;
    Repaint();
}

void CDuckerControl::setLeftIndentation(int v) {
    // The limit follows the current size: at 650 wide the value must be below 130.
    if (v >= width() / 5 || v == m_leftIndentation) return;
    m_leftIndentation = v;
    Repaint();
}

void CDuckerControl::setLeftRightGap(int v) {
    if (v >= width() / 5 || v == m_leftRightGap) return;
    m_leftRightGap = v;
    Repaint();
}

void CDuckerControl::setwidthOfSmallBtn(int v) {
    if (v >= width() / 5 || v == m_widthOfSmallBtn) return;
    m_widthOfSmallBtn = v;
    Repaint();
}

void CDuckerControl::setTopIdentation(int v) {
    // At 370 high the value must be below 123.
    if (v >= height() / 3 || v == m_topIdentation) return;
    m_topIdentation = v;
    Repaint();
}

void CDuckerControl::setWidthOfRadioGrp(int v) {
    if (v >= width() / 2 || v == m_widthOfRadioGrp) return;
    m_widthOfRadioGrp = v;
    Repaint();
}

void CDuckerControl::setBtnFont(const QFont& font) {
    // The font reaches the buttons through placeButton during the relayout.
    m_btnFont = font;
    Repaint();
}

void CDuckerControl::setUnslectColor(TColor c) {
    if (c == m_unslectColor) return;
    m_unslectColor = c;
    for (int i : buttonIndices()) {
        // Existing buttons get the colour at once; placeButton sets it again on every layout.
        if (CSwitchButton* s = m_sourceButtons[size_t(i)]) s->setUnSelectColor(c);
        if (CSwitchButton* b = m_bgmButtons[size_t(i)]) b->setUnSelectColor(c);
    }
    Repaint();
}

void CDuckerControl::setSlectColor(TColor c) {
    if (c == m_slectColor) return;
    m_slectColor = c;
    for (int i : buttonIndices()) {
        if (CSwitchButton* s = m_sourceButtons[size_t(i)]) s->setSelectColor(c);
        if (CSwitchButton* b = m_bgmButtons[size_t(i)]) b->setSelectColor(c);
    }
    Repaint();
}

void CDuckerControl::setTittle(const QString& text) {
    m_title = text;
    // Only the source group's title changes, and no relayout follows.
    m_sourceTitleLabel->setCaption(text);
}
