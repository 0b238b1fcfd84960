/*
 * Builds and lays out a filter-bank panel: a title, 12 numbered labels each with a lamp beneath,
 * BYPASS and Clear switch buttons and a two-column Q-factor radio group. The constructor creates
 * the children and connects the button and group clicks to handlers that update the bypass and
 * Q-factor bytes and emit signals. doRePaint places every child from the indentation, gap, width
 * and top values, and it is rerun through Repaint by each geometry, font and colour setter. The
 * group has no items until Loaded adds them.
 */
#include "controls/FilterBCPanelControl.h"

#include "controls/PixelMath.h"
#include "controls/RzLabel.h"
#include "controls/RzRadioGroup.h"
#include "controls/SwitcherButton.h"
#include "controls/XShapeLed.h"

CFilterBCPanel::CFilterBCPanel(QWidget* parent) : RzPanel(parent) {
    resize(980, 82);
    // With the 82-pixel height this puts the row top at 41.
    m_topIdentation = height() / 2;
    setCaption(QString());

    m_titleLabel = new RzLabel(this);
    // The x is the left indentation minus 1, which is 5 by default.
    m_titleLabel->move(truncPx(m_leftIndentation - 1.0), 5);
    // Shown only once setTittle runs, as a panel built in code always was.
    m_title = QStringLiteral("FBC_1_Filter");

    for (int i = 0; i < kLeds; ++i) {
        auto* label = new RzLabel(this);
        label->setCaption(QString::number(i));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoSize(false);
        m_numberLabels[size_t(i)] = label;
        auto* led = new XLed(this);
        led->setTag(i);
        // Later colour setters pass new colours on to these lamps.
        led->setUnActiveColor(m_unslectColor);
        led->setActiveColor(m_slectColor);
        m_filterLeds[size_t(i)] = led;
    }

    m_bypassButton = new CSwitchButton(QStringLiteral("BYPASS"), this);
    m_bypassButton->setFont(m_btnFont);
    m_bypassButton->setSelectColor(m_bypasColor);
    m_bypassButton->setUnSelectColor(m_defaultBtnColor);
    connect(m_bypassButton, &RzButton::OnClick, this, &CFilterBCPanel::byPasBtnClick);

    m_clearButton = new CSwitchButton(QStringLiteral("Clear"), this);
    m_clearButton->setSelectColor(m_slectColor);
    m_clearButton->setUnSelectColor(m_defaultBtnColor);
    connect(m_clearButton, &RzButton::OnClick, this, &CFilterBCPanel::clearBtnClick);

    m_qFactorGroup = new RzRadioGroup(this);
    m_qFactorGroup->setCaption(QString());
    m_qFactorGroup->setColumns(2);
    m_qFactorGroup->setColor(color());
    connect(m_qFactorGroup, &RzRadioGroup::OnClick, this, &CFilterBCPanel::radioGroupClick);

    // The children are placed before the first show.
    doRePaint();
    setBorderOuter(BorderStyle::Groove);
}

// The setters take any int, so the sums are taken in doubles (exact at these
// sizes) and saturated: far-off values put the children far off the panel
// instead of overflowing.
void CFilterBCPanel::doRePaint() {
    const double L = m_leftIndentation, g = m_leftRightGap, w = m_widthOfSmallBtn;
    const double T = m_topIdentation;
    const int top = truncPx(T), width = truncPx(w);
    // The title follows the indentation; its top stays where construction put it.
    m_titleLabel->move(truncPx(L - 1), m_titleLabel->y());
    m_titleLabel->setFont(font());
    for (int i = 0; i < kLeds; ++i) {
        RzLabel* label = m_numberLabels[size_t(i)];
        // With the defaults L 6, g 6, w 42, label i starts at 6 + 48i, so the last one starts at
        // 534. The lamps sit at T + 16.044 and are 25.956 high.
        label->setGeometry(truncPx(L + (w + g) * i), top, width, label->height());
        label->setColor(color());
        label->setFont(font());
        m_filterLeds[size_t(i)]->setGeometry(label->x(), truncPx(T + w * 0.382), width,
                                             truncPx(w * 0.618));
    }
    const int bypassWidth = truncPx(w * 2.2056);
    // The bypass button follows the last lamp by its width plus two gaps, so 588 with the
    // defaults, and is 92.6352 wide before truncPx.
    m_bypassButton->setGeometry(truncPx(m_filterLeds[kLeds - 1]->x() + w + 2 * g), top, bypassWidth,
                                width);
    m_clearButton->setGeometry(truncPx(m_bypassButton->x() + double(bypassWidth) + g), top,
                               truncPx(bypassWidth * 0.89), width);
    // Fonts and colours are reapplied on every layout, so the setters only need Repaint. The
    // bypass select colour is not reapplied here; setBypasColor sets it directly.
    m_bypassButton->setFont(m_btnFont);
    m_clearButton->setFont(m_btnFont);
    m_bypassButton->setUnSelectColor(m_defaultBtnColor);
    m_clearButton->setSelectColor(m_slectColor);
    m_clearButton->setUnSelectColor(m_defaultBtnColor);
    // The group sits 4 pixels above the row top and is as tall as a button.
    m_qFactorGroup->setGeometry(
        truncPx(m_clearButton->x() + double(m_clearButton->width()) + 2 * g), truncPx(T - 4),
        truncPx(m_widthOfRadioGroup), width);
    m_qFactorGroup->setFont(font());
    m_qFactorGroup->setColor(color());
}

void CFilterBCPanel::Update() {
    doRePaint();
}

void CFilterBCPanel::Repaint() {
    Update();
    // Counts only Repaint calls, including those from the setters, and not direct Update calls.
    ++m_repaintCount;
    update();
}

void CFilterBCPanel::Loaded() {
    m_qFactorGroup->hide();
    m_qFactorGroup->addItem(QStringLiteral("QFactor10"));
    m_qFactorGroup->addItem(QStringLiteral("QFactor40"));
    m_qFactorGroup->setItemIndex(0);
    m_qFactorGroup->show();
}

void CFilterBCPanel::setFilterStatus(quint8 n) {
    // Example: n = 3 lights lamps 0, 1 and 2. Both 0 and 13 put every lamp out without storing n.
    if (n >= 1 && n <= kLeds) {
        m_filterCount = n;
        for (int i = 0; i < kLeds; ++i)
            m_filterLeds[size_t(i)]->setActive(i < n);
        return;
    }
    for (XLed* led : m_filterLeds)
        led->setActive(false);
}

void CFilterBCPanel::RefleshFiltersStatus() {
    setFilterStatus(m_filterCount);
}

void CFilterBCPanel::Clear() {
    m_fbcBypas = 0;
    m_fbcQfactor = 0;
    // With the count at 0, a later RefleshFiltersStatus keeps every lamp out.
    m_filterCount = 0;
    for (XLed* led : m_filterLeds)
        led->setLedStatus(0);
    m_bypassButton->setSelected(false);
    m_qFactorGroup->setEnabled(true);
}

quint8* CFilterBCPanel::getFilterByPas_Qv(quint8* out) const {
    if (!out) return out;
    out[0] = m_fbcBypas;
    out[1] = m_fbcQfactor;
    return out;
}

void CFilterBCPanel::clearBtnClick(QObject*) {
    Clear();
    emit OnClearClick(this);
}

void CFilterBCPanel::byPasBtnClick(QObject*) {
    // Any non-zero value toggles to 0. The group is disabled while bypassed, so the Q factor
    // cannot change.
    m_fbcBypas = m_fbcBypas == 0 ? 1 : 0;
    m_bypassButton->setSelected(m_fbcBypas != 0);
    m_qFactorGroup->setEnabled(m_fbcBypas == 0);
    emit OnBypassClick(this);
}

void CFilterBCPanel::radioGroupClick(QObject*) {
    // With no item chosen the index is -1, whose low byte (255) is no Q factor.
    const int index = m_qFactorGroup->itemIndex();
    if (index < 0) return;
    // Example: the second item, index 1, stores 1.
    m_fbcQfactor = quint8(index & 0xFF);
    emit OnRadioClick(this);
}

void CFilterBCPanel::setLeftIndentation(int v) {
    // An equal value returns early, so there is no Repaint and no count increase.
    if (v == m_leftIndentation) return;
    m_leftIndentation = v;
    Repaint();
}

void CFilterBCPanel::setLeftRightGap(int v) {
    if (v == m_leftRightGap) return;
    m_leftRightGap = v;
    Repaint();
}

void CFilterBCPanel::setWidthOfsmallLed(int v) {
    if (v == m_widthOfSmallBtn) return;
    m_widthOfSmallBtn = v;
    Repaint();
}

void CFilterBCPanel::setTopIdentation(int v) {
    if (v == m_topIdentation) return;
    m_topIdentation = v;
    Repaint();
}

void CFilterBCPanel::setWidthOfRadioGrp(int v) {
    if (v == m_widthOfRadioGroup) return;
    m_widthOfRadioGroup = v;
    // The group is resized now, and doRePaint then sets its full geometry again.
    m_qFactorGroup->resize(v, m_qFactorGroup->height());
    Repaint();
}

void CFilterBCPanel::setBtnFont(const QFont& font) {
    m_btnFont = font;
    m_bypassButton->setFont(font);
    m_clearButton->setFont(font);
    Repaint();
}

void CFilterBCPanel::setUnslectColor(TColor c) {
    if (c == m_unslectColor) return;
    m_unslectColor = c;
    for (XLed* led : m_filterLeds)
        led->setUnActiveColor(c);
    Repaint();
}

void CFilterBCPanel::setSlectColor(TColor c) {
    if (c == m_slectColor) return;
    m_slectColor = c;
    for (XLed* led : m_filterLeds)
        led->setActiveColor(c);
    m_clearButton->setSelectColor(c);
    Repaint();
}

void CFilterBCPanel::setBypasColor(TColor c) {
    if (c == m_bypasColor) return;
    m_bypasColor = c;
    m_bypassButton->setSelectColor(c);
    Repaint();
}

void CFilterBCPanel::setDefaultBtnColor(TColor c) {
    if (c != m_defaultBtnColor) {
        m_defaultBtnColor = c;
        m_clearButton->setUnSelectColor(c);
        m_bypassButton->setUnSelectColor(c);
    }
    // Repaint runs even when the colour is unchanged.
    Repaint();
}

void CFilterBCPanel::setFilterByPas(quint8 v) {
    if (v == m_fbcBypas) return;
    m_fbcBypas = v;
    m_bypassButton->setSelected(v != 0);
}

void CFilterBCPanel::setFilterQfacter(quint8 v) {
    if (v >= 2) return;
    m_fbcQfactor = v;
    m_qFactorGroup->setItemIndex(v);
}

void CFilterBCPanel::setTittle(const QString& text) {
    m_title = text;
    // The caption is set only here, so the constructor's default title stays unseen until this
    // runs.
    m_titleLabel->setCaption(text);
}
