#pragma once

#include "controls/ComponentTag.h"
#include "controls/TColor.h"

#include <QPushButton>

// A push button whose face colour is its own property. With themeAware off it
// paints a flat face in that colour, its caption, a 1-pixel frame and (when
// allowed) a focus rectangle; with themeAware on the style draws it, tinted
// with the same colour. Clicks arrive as OnClick with the button as sender.
class RzButton : public QPushButton, public ComponentTag {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(TColor Color READ color WRITE setColor)
    Q_PROPERTY(bool ThemeAware READ themeAware WRITE setThemeAware)
    Q_PROPERTY(bool ShowFocusRect READ showFocusRect WRITE setShowFocusRect)

public:
    explicit RzButton(QWidget* parent = nullptr);
    RzButton(const QString& caption, QWidget* parent = nullptr);

    TColor color() const { return m_color; }
    void setColor(TColor c);
    // The face colour as painted, system colours resolved through the palette.
    QColor faceColor() const;

    bool themeAware() const { return m_themeAware; }
    void setThemeAware(bool on);
    bool showFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool on);

signals:
    void OnClick(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintOwnFace();
    void paintThemed();

    TColor m_color = clBtnFace;
    bool m_themeAware = true;
    bool m_showFocusRect = true;
};
