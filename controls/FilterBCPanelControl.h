#pragma once

#include "controls/ControlFont.h"
#include "controls/RzPanel.h"

#include <QFont>

#include <array>

class CSwitchButton;
class RzLabel;
class RzRadioGroup;
class XLed;

// The state of an FBC filter bank: a title, 12 numbered lamps of which the
// first n are lit, a "BYPASS" switch, a "Clear" button and a Q-factor choice.
// User actions arrive as OnClearClick, OnBypassClick and OnRadioClick with
// the panel as sender; the setters change the display without any event.
class CFilterBCPanel : public RzPanel {
    Q_OBJECT
    Q_PROPERTY(int dp_leftIndentation READ dp_leftIndentation WRITE setLeftIndentation)
    Q_PROPERTY(int dp_leftRightGap READ dp_leftRightGap WRITE setLeftRightGap)
    Q_PROPERTY(int dp_widthOfSmallBtn READ dp_widthOfSmallBtn WRITE setWidthOfsmallLed)
    Q_PROPERTY(int dp_widthOfRadioGroup READ dp_widthOfRadioGroup WRITE setWidthOfRadioGrp)
    Q_PROPERTY(int dp_topIdentation READ dp_topIdentation WRITE setTopIdentation)
    Q_PROPERTY(QFont dp_btnFont READ dp_btnFont WRITE setBtnFont)
    Q_PROPERTY(TColor dp_unslectColor READ dp_unslectColor WRITE setUnslectColor)
    Q_PROPERTY(TColor dp_slectColor READ dp_slectColor WRITE setSlectColor)
    Q_PROPERTY(TColor dp_bypasColor READ dp_bypasColor WRITE setBypasColor)
    Q_PROPERTY(TColor dp_defaultBtnColor READ dp_defaultBtnColor WRITE setDefaultBtnColor)
    Q_PROPERTY(quint8 dp_fbc_bypas READ dp_fbc_bypas WRITE setFilterByPas)
    Q_PROPERTY(quint8 dp_fbc_qfactor READ dp_fbc_qfactor WRITE setFilterQfacter)
    Q_PROPERTY(QString dp_title READ dp_title WRITE setTittle)

public:
    static constexpr int kLeds = 12;

    explicit CFilterBCPanel(QWidget* parent = nullptr);

    int dp_leftIndentation() const { return m_leftIndentation; }
    int dp_leftRightGap() const { return m_leftRightGap; }
    int dp_widthOfSmallBtn() const { return m_widthOfSmallBtn; }
    int dp_widthOfRadioGroup() const { return m_widthOfRadioGroup; }
    int dp_topIdentation() const { return m_topIdentation; }
    QFont dp_btnFont() const { return m_btnFont; }
    TColor dp_unslectColor() const { return m_unslectColor; }
    TColor dp_slectColor() const { return m_slectColor; }
    TColor dp_bypasColor() const { return m_bypasColor; }
    TColor dp_defaultBtnColor() const { return m_defaultBtnColor; }
    quint8 dp_fbc_bypas() const { return m_fbcBypas; }
    quint8 dp_fbc_qfactor() const { return m_fbcQfactor; }
    QString dp_title() const { return m_title; }
    quint8 filterCount() const { return m_filterCount; }

    // Geometry setters: store and Repaint on a change.
    void setLeftIndentation(int v);
    void setLeftRightGap(int v);
    void setWidthOfsmallLed(int v);
    void setTopIdentation(int v);
    void setWidthOfRadioGrp(int v);
    // Always: the font goes to both buttons, then Repaint.
    void setBtnFont(const QFont& font);
    // Colour setters: on a change, pass the colour on and Repaint;
    // setDefaultBtnColor repaints in every case.
    void setUnslectColor(TColor c);
    void setSlectColor(TColor c);
    void setBypasColor(TColor c);
    void setDefaultBtnColor(TColor c);
    // On a change, selects BYPASS exactly when non-zero; the Q-factor group's
    // enabled state stays and no event fires.
    void setFilterByPas(quint8 v);
    // 0 and 1 choose the item (even when unchanged); 2 and above are ignored.
    void setFilterQfacter(quint8 v);
    void setTittle(const QString& text);

    // 1..12 lights lamps 0..n-1 and remembers n; anything else puts every
    // lamp out and keeps the remembered count.
    void setFilterStatus(quint8 n);
    void RefleshFiltersStatus();
    // Bypass, Q factor and count to 0, lamps out, BYPASS unselected, the
    // Q-factor group enabled; its chosen item stays. Fires nothing.
    void Clear();
    // out[0] = bypass, out[1] = Q factor; returns out (nullptr unchanged).
    quint8* getFilterByPas_Qv(quint8* out) const;
    std::array<quint8, 2> getFilterByPas_Qv() const { return {m_fbcBypas, m_fbcQfactor}; }

    void clearBtnClick(QObject* sender);
    void byPasBtnClick(QObject* sender);
    void radioGroupClick(QObject* sender);
    void fbcStatusBtnClick(QObject*) {}
    virtual void Change() {}

    // Lays the children out again (doRePaint).
    void Update();
    void Repaint();
    // What reading the panel from a form description finishes with: the two
    // Q-factor items, the first one chosen. A panel built in code has none.
    void Loaded();

    RzLabel* titleLabel() const { return m_titleLabel; }
    RzLabel* numberLabel(int i) const { return m_numberLabels.at(size_t(i)); }
    XLed* filterLed(int i) const { return m_filterLeds.at(size_t(i)); }
    CSwitchButton* bypassButton() const { return m_bypassButton; }
    CSwitchButton* clearButton() const { return m_clearButton; }
    RzRadioGroup* qFactorGroup() const { return m_qFactorGroup; }
    int repaintCount() const { return m_repaintCount; }

signals:
    void OnClearClick(QObject* sender);
    void OnBypassClick(QObject* sender);
    void OnRadioClick(QObject* sender);

private:
    void doRePaint();

    int m_leftIndentation = 6;
    int m_leftRightGap = 6;
    int m_widthOfSmallBtn = 42;
    int m_widthOfRadioGroup = 167;
    int m_topIdentation = 0;
    QFont m_btnFont = controlFont();
    TColor m_unslectColor = 0x005500;
    TColor m_slectColor = clLime;
    TColor m_bypasColor = clRed;
    TColor m_defaultBtnColor = clGray;
    quint8 m_fbcBypas = 0;
    quint8 m_fbcQfactor = 0;
    quint8 m_filterCount = 0;
    QString m_title;

    RzLabel* m_titleLabel = nullptr;
    std::array<RzLabel*, kLeds> m_numberLabels{};
    std::array<XLed*, kLeds> m_filterLeds{};
    CSwitchButton* m_bypassButton = nullptr;
    CSwitchButton* m_clearButton = nullptr;
    RzRadioGroup* m_qFactorGroup = nullptr;
    int m_repaintCount = 0;
};
