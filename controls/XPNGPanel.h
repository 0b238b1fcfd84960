#pragma once

#include "controls/RzPanel.h"

#include <QImage>

// A panel that shows one of two pictures stretched over its client area: the
// background picture while selected, the foreground picture otherwise, and
// then a frame of dp_borderWidth pixels inside its edge. The frame is always
// drawn: in dp_borderColor when bordered, else in the panel's own Color, so
// an unbordered panel hides the picture's outer edge under its colour.
// Setters that change the look repaint at once.
class TPNGPanel : public RzPanel {
    Q_OBJECT
    Q_PROPERTY(QImage BackGroundPicture READ BackGroundPicture WRITE setBackGroundImage)
    Q_PROPERTY(QImage ForeGroundPicture READ ForeGroundPicture WRITE setForeGroundImage)
    Q_PROPERTY(bool dp_isBordered READ dp_isBordered WRITE setBordered)
    Q_PROPERTY(TColor dp_borderColor READ dp_borderColor WRITE setBorderColor)
    Q_PROPERTY(int dp_borderWidth READ dp_borderWidth WRITE setBorderWidth)
    Q_PROPERTY(bool dp_isSelected READ dp_isSelected WRITE setIsSelected)

public:
    explicit TPNGPanel(QWidget* parent = nullptr);

    const QImage& BackGroundPicture() const { return m_backGroundPicture; }
    const QImage& ForeGroundPicture() const { return m_foreGroundPicture; }
    bool dp_isBordered() const { return m_isBordered; }
    TColor dp_borderColor() const { return m_borderColor; }
    int dp_borderWidth() const { return m_borderWidth; }
    bool dp_isSelected() const { return m_isSelected; }

    // Keep a copy of the picture (the caller's stays its own), then show it.
    void setBackGroundImage(const QImage& picture);
    void setForeGroundImage(const QImage& picture);
    // Repaints only when the state changes.
    void setIsSelected(bool selected);
    // These store without comparing and repaint.
    void setBordered(bool bordered);
    void setBorderWidth(int width);
    void setBorderColor(TColor color);

    // Shows the current picture at once.
    void ReCopy();

protected:
    void Paint(QPainter& p) override;
    // Draws the current picture stretched over the client area.
    void drawPicture(QPainter& p) const;

private:
    QImage m_backGroundPicture;
    QImage m_foreGroundPicture;
    TColor m_borderColor = clBtnFace;
    bool m_isBordered = false;
    int m_borderWidth = 1;
    bool m_isSelected = false;
};
