#pragma once

#include "controls/RzButton.h"

// A push button with a selected state shown by its face colour: the select
// colour when selected, the unselect colour otherwise. A click never selects
// it; the owner decides and calls setSelected.
class CSwitchButton : public RzButton {
    Q_OBJECT
    Q_PROPERTY(bool dp_isSelected READ dp_isSelected WRITE setSelected)
    Q_PROPERTY(TColor dp_selectColor READ dp_selectColor WRITE setSelectColor)
    Q_PROPERTY(TColor dp_unSelectColor READ dp_unSelectColor WRITE setUnSelectColor)

public:
    // Paints its own flat face (theme off) without a focus rectangle; the face
    // starts as the button face colour, which is the unselect colour.
    explicit CSwitchButton(QWidget* parent = nullptr);
    CSwitchButton(const QString& caption, QWidget* parent = nullptr);

    bool dp_isSelected() const { return m_isSelected; }
    TColor dp_selectColor() const { return m_selectColor; }
    TColor dp_unSelectColor() const { return m_unSelectColor; }

    // Each setter does nothing when the value is unchanged.
    void setSelected(bool selected);
    // Recolour from the current state, so the colour of the state that is
    // not shown is only stored.
    void setSelectColor(TColor c);
    void setUnSelectColor(TColor c);

private:
    void showState();

    TColor m_unSelectColor = clBtnFace;
    TColor m_selectColor = clRed;
    bool m_isSelected = false;
};
