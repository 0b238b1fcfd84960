#pragma once

#include "controls/ComponentTag.h"
#include "controls/RzPanel.h"
#include "controls/TColor.h"

#include <QWidget>

// A one-line text label that paints its own face: opaque in Color or
// transparent over its parent, the caption in FontColor. With AutoSize on it
// takes the size of its caption. Mouse events arrive as signals with the label
// as sender and are not passed on to the parent.
class RzLabel : public QWidget, public ComponentTag {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(TColor Color READ color WRITE setColor)
    Q_PROPERTY(TColor FontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)

public:
    explicit RzLabel(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& text);

    TColor color() const { return m_color; }
    void setColor(TColor c);
    TColor fontColor() const { return m_fontColor; }
    void setFontColor(TColor c);

    bool transparent() const { return m_transparent; }
    void setTransparent(bool on);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);

    // Point size of the caption's font.
    void setFontSize(int points);

    // Rotation of the caption in degrees, counter-clockwise: 270 reads downward.
    int angle() const { return m_angle; }
    void setAngle(int degrees);
    // A border drawn inside the label's edge (none by default).
    RzPanel::BorderStyle borderInner() const { return m_borderInner; }
    void setBorderInner(RzPanel::BorderStyle style);

signals:
    void OnMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                     int y);
    void OnMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                     int y);
    void OnMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                   int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void adjustToCaption();

    QString m_caption;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
    bool m_transparent = false;
    bool m_autoSize = true;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    int m_angle = 0;
    RzPanel::BorderStyle m_borderInner = RzPanel::BorderStyle::None;
};
