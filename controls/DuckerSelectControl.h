#pragma once

#include "controls/ControlFont.h"
#include "controls/RzPanel.h"

#include <QFont>
#include <QPointer>

#include <array>

class CSwitchButton;
class QFrame;
class RzLabel;

// Per input, whether it is a ducker source ("Source Select") or a
// background-music input ("BGM Setting"): two groups of numbered switch
// buttons in a "Local Input" and a "Network Input" row each. Choosing an
// input as a source blocks it as a BGM input and, with the master-disabled
// flag, the reverse. Index 0..23 is a button's Tag and its place in the state
// arrays; only 0-8, 10 and 16-23 have buttons. Every click ends in OnChange.
class CDuckerControl : public RzPanel {
    Q_OBJECT
    Q_PROPERTY(bool dp_IsMasterDisabled READ dp_IsMasterDisabled WRITE setIsMasterDisabled)
    Q_PROPERTY(int dp_rowPitch READ dp_rowPitch WRITE setRowPitch)
    Q_PROPERTY(int dp_leftIndentation READ dp_leftIndentation WRITE setLeftIndentation)
    Q_PROPERTY(int dp_leftRightGap READ dp_leftRightGap WRITE setLeftRightGap)
    Q_PROPERTY(int dp_widthOfSmallBtn READ dp_widthOfSmallBtn WRITE setwidthOfSmallBtn)
    Q_PROPERTY(int dp_topIdentation READ dp_topIdentation WRITE setTopIdentation)
    Q_PROPERTY(QFont dp_btnFont READ dp_btnFont WRITE setBtnFont)
    Q_PROPERTY(TColor dp_unslectColor READ dp_unslectColor WRITE setUnslectColor)
    Q_PROPERTY(TColor dp_slectColor READ dp_slectColor WRITE setSlectColor)
    Q_PROPERTY(QString dp_title READ dp_title WRITE setTittle)

public:
    static constexpr int kInputs = 24;
    using States = std::array<quint8, kInputs>;

    explicit CDuckerControl(QWidget* parent = nullptr);

    bool dp_IsMasterDisabled() const { return m_isMasterDisabled; }
    int dp_rowPitch() const { return m_rowPitch; }
    int dp_leftIndentation() const { return m_leftIndentation; }
    int dp_leftRightGap() const { return m_leftRightGap; }
    int dp_widthOfSmallBtn() const { return m_widthOfSmallBtn; }
    int dp_topIdentation() const { return m_topIdentation; }
    int widthOfRadioGrp() const { return m_widthOfRadioGrp; }
    QFont dp_btnFont() const { return m_btnFont; }
    TColor dp_unslectColor() const { return m_unslectColor; }
    TColor dp_slectColor() const { return m_slectColor; }
    QString dp_title() const { return m_title; }

    // Each accepts as described beside it and ignores other values silently.
    void setIsMasterDisabled(bool on);   // a change
    void setRowPitch(int v);             // a change; the layout resets it
    void setLeftIndentation(int v);      // below width / 5, a change
    void setLeftRightGap(int v);         // below width / 5, a change
    void setwidthOfSmallBtn(int v);      // below width / 5, a change
    void setTopIdentation(int v);        // below height / 3, a change
    void setWidthOfRadioGrp(int v);      // below width / 2, a change
    void setBtnFont(const QFont& font);  // always
    void setUnslectColor(TColor c);      // a change
    void setSlectColor(TColor c);        // a change
    void setTittle(const QString& text); // always; the BGM title stays

    // Lays the children out again (doRePaint).
    void Update();
    // Update, then a repaint of the panel.
    void Repaint();
    virtual void Change();

    void DuckerSourceItemSlectBtnClick(QObject* sender);
    void DuckerBGMItemSlectBtnClick(QObject* sender);

    // Clears both groups and enables every BGM button.
    void Reset();
    // Copy of the states; the pointer forms zero the 24 bytes first and
    // return the buffer (nullptr is returned unchanged).
    States getDuckerSourceAry() const { return m_sourceStates; }
    States getDuckerBGMAry() const { return m_bgmStates; }
    quint8* getDuckerSourceAry(quint8* buffer) const;
    quint8* getDuckerBGMAry(quint8* buffer) const;
    void setDuckerSourceEnabledValue(bool value, int index);
    void setDuckerBGMEnabledValue(bool value, int index);
    // Shows the states on the buttons; never enables a button.
    void RefleshControl();

    // The children, for owners and tests; nullptr where an index has no button.
    CSwitchButton* sourceButton(int index) const;
    CSwitchButton* bgmButton(int index) const;
    RzLabel* sourceTitleLabel() const { return m_sourceTitleLabel; }
    RzLabel* bgmTitleLabel() const { return m_bgmTitleLabel; }
    RzLabel* sourceRowLabel(int row) const { return m_sourceRowLabels.at(size_t(row)); }
    RzLabel* bgmRowLabel(int row) const { return m_bgmRowLabels.at(size_t(row)); }
    QFrame* separator() const { return m_separator; }
    int repaintCount() const { return m_repaintCount; }

    // Indices that have a button, in the order the refresh walks them.
    static const std::array<int, 18>& buttonIndices();

signals:
    void OnChange(QObject* sender);

private:
    using Buttons = std::array<QPointer<CSwitchButton>, kInputs>;
    void doRePaint();
    // Places one group's rows and buttons under its title; returns the top of
    // the second row's buttons.
    int layoutGroup(int titleTop, const std::array<RzLabel*, 2>& rows, Buttons& buttons);
    // Size, font and colours of a button, at (x, y); nothing for a deleted one.
    void placeButton(CSwitchButton* b, int x, int y);
    int buttonHeight() const;
    // The index of a click's sender in a group, or -1 when it is none of them.
    int indexOf(QObject* sender, const Buttons& buttons) const;

    int m_leftIndentation = 10;
    int m_leftRightGap = 6;
    int m_widthOfSmallBtn = 45;
    int m_widthOfRadioGrp = 167;
    int m_topIdentation = 0;
    int m_rowPitch = 45;
    QFont m_btnFont = controlFont();
    TColor m_unslectColor = clBtnFace;
    TColor m_slectColor = clGreen;
    QString m_title = QStringLiteral("Source Select");
    bool m_isMasterDisabled = false;
    States m_sourceStates{};
    States m_bgmStates{};

    QFrame* m_separator = nullptr;
    std::array<RzLabel*, 2> m_sourceRowLabels{};
    std::array<RzLabel*, 2> m_bgmRowLabels{};
    Buttons m_sourceButtons;
    Buttons m_bgmButtons;
    RzLabel* m_sourceTitleLabel = nullptr;
    RzLabel* m_bgmTitleLabel = nullptr;
    int m_repaintCount = 0;
};
