#pragma once

#include "controls/RzPanel.h"

#include <QPointer>

#include <array>

class PaintedButton;
class RzLabel;

// Two cross-point matrices of an audio routing on one panel: the FBC matrix
// (4 FBC buses by 18 input channels) and the output mixer (18 output buses by
// 23 sources: the 18 channels, the 4 FBC buses and white noise). A click on a
// cross-point toggles it between the on and the off colour, stores its state,
// names the clicked bus in dp_activeindex and fires OnChange. The reduced
// layout (dp_isOrv88) hides the two Vel channels, the FBC matrix and the FBC
// and white-noise sources; dp_isNetClose locks the Net-to-Net block.
// The 486 cross-points are painted buttons, so the panel builds and repaints
// quickly; the 41 labels are ordinary label widgets.
class CMatrix : public RzPanel {
    Q_OBJECT
    Q_PROPERTY(TColor dp_activeColor READ dp_activeColor WRITE setActiveColor)
    Q_PROPERTY(TColor dp_uactiveColor READ dp_uactiveColor WRITE setUnactiveColor)
    Q_PROPERTY(int dp_lefIndentation READ dp_lefIndentation WRITE setLeftIndentation)
    Q_PROPERTY(int dp_topIndentation READ dp_topIndentation WRITE setTopIndentation)
    Q_PROPERTY(int dp_leftMarkIndentation READ dp_leftMarkIndentation WRITE setLeftMarkIndentation)
    Q_PROPERTY(int dp_vrGap READ dp_vrGap WRITE setVrGap)
    Q_PROPERTY(TColor dp_markLabelBackColor READ dp_markLabelBackColor WRITE setMarkLabelBackColor)
    Q_PROPERTY(TColor dp_headlabelBackColor READ dp_headlabelBackColor WRITE setHeadlabel_backColor)
    Q_PROPERTY(int dp_headlabelAngle READ dp_headlabelAngle WRITE setHeadlabel_angle)
    Q_PROPERTY(TColor dp_lineColor READ dp_lineColor WRITE setLineColor)
    Q_PROPERTY(bool dp_isNetClose READ dp_isNetClose WRITE setIsCloseNet)
    Q_PROPERTY(bool dp_isOrv88 READ dp_isOrv88 WRITE setIsOrv88)
    // Written by clicks only.
    Q_PROPERTY(int dp_activeindex READ dp_activeindex)

public:
    static constexpr int kFbcBuses = 4;
    static constexpr int kChannels = 18;
    static constexpr int kOutBuses = 18;
    static constexpr int kSources = 23;
    static constexpr int kButtonWidth = 26;
    static constexpr int kButtonHeight = 16;

    // Names of the channels, which are also the names of the output buses.
    static const std::array<QString, kChannels>& channelNames();

    explicit CMatrix(QWidget* parent = nullptr);

    TColor dp_activeColor() const { return m_activeColor; }
    TColor dp_uactiveColor() const { return m_uactiveColor; }
    int dp_lefIndentation() const { return m_lefIndentation; }
    int dp_topIndentation() const { return m_topIndentation; }
    int dp_leftMarkIndentation() const { return m_leftMarkIndentation; }
    int dp_vrGap() const { return m_vrGap; }
    TColor dp_markLabelBackColor() const { return m_markLabelBackColor; }
    TColor dp_headlabelBackColor() const { return m_headlabelBackColor; }
    int dp_headlabelAngle() const { return m_headlabelAngle; }
    TColor dp_lineColor() const { return m_lineColor; }
    bool dp_isNetClose() const { return m_isNetClose; }
    bool dp_isOrv88() const { return m_isOrv88; }
    // The bus of the last click: output bus 0-8 as is, 9 as 10, 10-17 as
    // 16-23; FBC bus b as 12 + b.
    int dp_activeindex() const { return m_activeindex; }
    int lastFbcTag() const { return m_lastFbcTag; }
    int lastOutTag() const { return m_lastOutTag; }

    // On a change: store, then refresh every cross-point.
    void setActiveColor(TColor c);
    // On a change: store, refresh, Repaint.
    void setUnactiveColor(TColor c);
    // On a change: store and Repaint.
    void setLeftIndentation(int v);
    void setTopIndentation(int v);
    void setLeftMarkIndentation(int v);
    void setVrGap(int v);
    void setLineColor(TColor c);
    void setIsOrv88(bool on);
    // On a change: store, recolour the row and mark labels, Repaint.
    void setMarkLabelBackColor(TColor c);
    // Always: store, pass on to the column labels, Repaint.
    void setHeadlabel_backColor(TColor c);
    void setHeadlabel_angle(int degrees);
    // Locks (true) or unlocks the Net-to-Net cross-points: disabled and in
    // the button face colour, or enabled and grey. States are kept, so after
    // unlocking the buttons show grey until a refresh.
    void setIsCloseNet(bool locked);

    // Set one cross-point from code; out-of-range indices are ignored, no event.
    void setFBC_ConnectStatus(bool on, int channel, int bus);
    void setOutputMixer_ConnectStatus(bool on, int bus, int source);
    // False for indices outside the matrices.
    bool getStatusOfFBC(int channel, int bus) const;
    bool getStatusOfOutputMixer(int bus, int source) const;
    // Show the stored states on the buttons (all, one FBC bus, one output bus).
    void refleshControl();
    void refleshFBC_WithBusindex(int bus);
    void refleshOutput_WithBusindex(int bus);
    // Colours an enabled button in the on or off colour; a disabled one keeps its colour.
    void setBtnStatus(PaintedButton* button, bool on);
    // True when the button shows the off colour.
    bool getStatusValue(const PaintedButton* button) const;

    void fbcBtnSwitchClick(QObject* sender);
    void outMixerSwitchClick(QObject* sender);
    virtual void Change();

    // Lays the children out again (doRepaint).
    void Update();
    // Update, then a repaint of the panel.
    void Repaint();

    // Geometry of the current layout: top of channel row or source r (0-22),
    // left of FBC bus b, left of output bus i.
    int rowTop(int r) const;
    int fbcLeft(int bus) const;
    int busLeft(int bus) const;

    PaintedButton* fbcButton(int bus, int channel) const;
    PaintedButton* outButton(int bus, int source) const;
    RzLabel* rowLabel(int channel) const { return m_rowLabels.at(size_t(channel)); }
    RzLabel* headLabel(int bus) const { return m_headLabels.at(size_t(bus)); }
    // 0-3: "FBC1".."FBC4", 4: "WhiteNoise".
    RzLabel* markLabel(int k) const { return m_markLabels.at(size_t(k)); }
    int repaintCount() const { return m_repaintCount; }

signals:
    void OnChange(QObject* sender);

protected:
    void Paint(QPainter& p) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void initial_FBCAryBtn();
    void initial_outMixerBtn();
    void createLabelMark();
    void doRepaint();
    void drawLine(QPainter& p, const QRect& dirty);
    void placeButtons();
    void placeLabels();
    void uncoverCrossPoints();
    int headLabelHeight() const;
    PaintedButton* makeButton(int tag);
    PaintedButton* buttonAt(const QPoint& pos) const;
    // Toggles a clicked button by its colour; returns the new state.
    quint8 toggle(PaintedButton* button);

    TColor m_activeColor = clGreen;
    TColor m_uactiveColor = 0x808080;
    int m_lefIndentation = 0;
    int m_topIndentation = 0;
    int m_leftMarkIndentation = 10;
    int m_vrGap = 5;
    TColor m_markLabelBackColor = 0xE3E0BB;
    TColor m_headlabelBackColor = clBlack;
    int m_headlabelAngle = 270;
    TColor m_lineColor = clBlack;
    bool m_isNetClose = false;
    bool m_isOrv88 = false;
    int m_activeindex = 0;
    int m_lastFbcTag = 0;
    int m_lastOutTag = 0;

    std::array<std::array<PaintedButton*, kChannels>, kFbcBuses> m_fbcButtons{};
    std::array<std::array<PaintedButton*, kSources>, kOutBuses> m_outButtons{};
    std::array<std::array<quint8, kChannels>, kFbcBuses> m_fbcStatus{};
    std::array<std::array<quint8, kSources>, kOutBuses> m_outStatus{};
    std::array<RzLabel*, kChannels> m_rowLabels{};
    std::array<RzLabel*, kOutBuses> m_headLabels{};
    std::array<RzLabel*, 5> m_markLabels{};

    QPointer<PaintedButton> m_pressed;
    // The area the current paint event renews: buttons outside it are skipped.
    QRect m_dirty;
    int m_repaintCount = 0;
};
