#pragma once

#include "controls/TColor.h"

#include <QImage>
#include <QWidget>

class QPainter;

// A segmented level meter: a column of dp_FMax segments of which the first
// dp_value are lit, coloured by zone (normal, then limit, then clip), the rest
// drawn in the unlit colour. The whole picture is composed in a backing image
// and reaches the screen in one copy, so a changing level does not flicker.
// A setter that changes something repaints the image at once (Paint) and
// asks for the paint that copies it to the screen. Every paint of the widget
// (a Paint's, an exposure, a resize) runs OnPaint once, inside it.
class CMeter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int dp_SegGap READ dp_SegGap WRITE setSegmentGap)
    Q_PROPERTY(int dp_FMax READ dp_FMax WRITE SetMax)
    Q_PROPERTY(int dp_value READ dp_value WRITE SetMetetvalue)
    Q_PROPERTY(TColor dp_BackGroundColor READ dp_BackGroundColor WRITE setBackGoundColor)
    Q_PROPERTY(TColor dp_UnlightColor READ dp_UnlightColor WRITE setUnlightColor)
    Q_PROPERTY(TColor dp_ClipSegColor READ dp_ClipSegColor WRITE setClipSegColor)
    Q_PROPERTY(TColor dp_LimiSegColor READ dp_LimiSegColor WRITE setLimiSegColor)
    Q_PROPERTY(TColor dp_NormalSegColor READ dp_NormalSegColor WRITE setNormalSegColor)
    Q_PROPERTY(bool dp_Reverse READ dp_Reverse WRITE setIsReverseMeter)
    Q_PROPERTY(int dp_ClipSegNum READ dp_ClipSegNum WRITE setClipSegNum)
    Q_PROPERTY(int dp_LimiSegNum READ dp_LimiSegNum WRITE setLimiSegNum)
    Q_PROPERTY(int dp_NormalSegNum READ getNormalNum WRITE setNormalSegNum)
    Q_PROPERTY(int dp_HeadGap READ dp_HeadGap WRITE setHeadGap)

public:
    explicit CMeter(QWidget* parent = nullptr);

    int dp_SegGap() const { return m_segGap; }
    int dp_FMax() const { return m_fMax; }
    int dp_value() const { return m_value; }
    TColor dp_BackGroundColor() const { return m_backGroundColor; }
    TColor dp_UnlightColor() const { return m_unlightColor; }
    TColor dp_ClipSegColor() const { return m_clipSegColor; }
    TColor dp_LimiSegColor() const { return m_limiSegColor; }
    TColor dp_NormalSegColor() const { return m_normalSegColor; }
    bool dp_Reverse() const { return m_reverse; }
    int dp_ClipSegNum() const { return m_clipSegNum; }
    int dp_LimiSegNum() const { return m_limiSegNum; }
    int dp_HeadGap() const { return m_headGap; }
    int meterHeight() const { return m_meterHeight; }
    // The stored normal-zone count; nothing reads it, the drawing uses getNormalNum.
    int storedNormalSegNum() const { return m_normalSegNum; }

    // Each setter does nothing when the value is unchanged, else stores and paints.
    void setSegmentGap(int gap);
    // dp_value is not clamped again to a lower maximum.
    void SetMax(int max);
    // Clamps to 0..dp_FMax first; the change test uses the clamped value.
    void SetMetetvalue(int value);
    void setBackGoundColor(TColor c);
    void setBackGroundColor(TColor c) { setBackGoundColor(c); }
    void setUnlightColor(TColor c);
    void setClipSegColor(TColor c);
    void setLimiSegColor(TColor c);
    void setNormalSegColor(TColor c);
    void setIsReverseMeter(bool reverse);
    // Both pass the new normal count to setNormalSegNum after storing.
    void setClipSegNum(int n);
    void setLimiSegNum(int n);
    void setHeadGap(int gap);
    // Stores always, never paints.
    void setNormalSegNum(int n) { m_normalSegNum = n; }
    // Stores always and paints; the drawing does not use the height.
    void SetMeterHieght(int h);

    // dp_FMax - dp_ClipSegNum - dp_LimiSegNum: the segments of the normal zone.
    int getNormalNum() const;

    // Composes the picture at once and asks for it to be shown.
    void Paint();
    // The last composed picture, and how often Paint ran.
    const QImage& renderImage() const { return m_image; }
    int paintCount() const { return m_paintCount; }

signals:
    // Once in every paint of the widget, inside it and after the picture,
    // with the meter as sender; a Paint that no paint can follow (hidden
    // meter) runs it itself.
    void OnPaint(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void drawImage(QPainter& p) const;

    int m_segGap = 3;
    int m_fMax = 16;
    int m_value = 0;
    TColor m_backGroundColor = clBlack;
    TColor m_unlightColor = clGrayText;
    TColor m_clipSegColor = clRed;
    TColor m_limiSegColor = clYellow;
    TColor m_normalSegColor = clLime;
    bool m_reverse = false;
    int m_clipSegNum = 3;
    int m_limiSegNum = 2;
    int m_normalSegNum = 11;
    int m_headGap = 2;
    int m_meterHeight = 15;

    QImage m_image;
    int m_paintCount = 0;
    // OnPaint runs inside a paint event.
    bool m_inPaint = false;
};
