#pragma once

#include "controls/TColor.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>

enum GDSliderType { GDSLIDER_GATE = 0, GDSLIDER_EXP = 1, GDSLIDER_DYN = 2 };

// The static transfer curve of a dynamics processor (input across, output
// up) as a polyline P0 -> P1 -> P2 over a stretched background picture: an
// expander, a compressor, or nothing for a gate. A host sets the threshold and
// ratio positions; the control takes no input. Every setter stores its value
// and repaints the backing image at once (Paint), with no change test.
class CLimitDGSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TColor dp_gdBackGroundColor READ dp_gdBackGroundColor WRITE setGDBackGroundColor)
    Q_PROPERTY(TColor dp_gdLineColor READ dp_gdLineColor WRITE setGDLineColor)
    Q_PROPERTY(int dp_gdLineWidth READ dp_gdLineWidth WRITE setGDLineWidth)
    Q_PROPERTY(int dp_gdThresholdPos READ dp_gdThresholdPos WRITE setGdThresholdPos)
    Q_PROPERTY(int dp_gdThresholdMax READ dp_gdThresholdMax WRITE setGdThresholdMax)
    Q_PROPERTY(int dp_gdRatioMax READ dp_gdRatioMax WRITE setGdRatioMax)
    Q_PROPERTY(int dp_gdRatioPos READ dp_gdRatioPos WRITE setGdRatioPos)
    Q_PROPERTY(int dp_gdGainMax READ dp_gdGainMax WRITE setGdGainMax)
    Q_PROPERTY(int dp_gdGainPos READ dp_gdGainPos WRITE setGdGainPos)
    Q_PROPERTY(TColor dp_sCircleColor READ dp_sCircleColor WRITE setSCircleColor)
    Q_PROPERTY(int dp_sCircleRadius READ dp_sCircleRadius WRITE setSCircleRadius)
    Q_PROPERTY(GDSliderType dp_GDSliderType READ dp_GDSliderType WRITE setGDSliderType)
    Q_PROPERTY(QImage BackImage READ BackImage WRITE setBackGoundImage)

public:
    // Ratios by position for each curve type; equal up to position 14.
    static const std::array<double, 25> expanderRatios;
    static const std::array<double, 25> compressorRatios;

    explicit CLimitDGSlider(QWidget* parent = nullptr);

    TColor dp_gdBackGroundColor() const { return m_backGroundColor; }
    TColor dp_gdLineColor() const { return m_lineColor; }
    int dp_gdLineWidth() const { return m_lineWidth; }
    int dp_gdThresholdPos() const { return m_thresholdPos; }
    int dp_gdThresholdMax() const { return m_thresholdMax; }
    int dp_gdRatioMax() const { return m_ratioMax; }
    int dp_gdRatioPos() const { return m_ratioPos; }
    int dp_gdGainMax() const { return m_gainMax; }
    int dp_gdGainPos() const { return m_gainPos; }
    TColor dp_sCircleColor() const { return m_circleColor; }
    int dp_sCircleRadius() const { return m_circleRadius; }
    GDSliderType dp_GDSliderType() const { return m_type; }
    const QImage& BackImage() const { return m_backImage; }

    // Line colour and width, the three maxima and positions to their
    // defaults, without painting.
    void initialParameters();
    // Positions to 0, then paint.
    void flatControl();

    void setGDBackGroundColor(TColor c);
    void setGDLineColor(TColor c);
    void setGDLineWidth(int w);
    // Values outside 0..dp_gdThresholdMax are ignored: nothing stored, no paint.
    void setGdThresholdPos(int pos);
    // The position is not re-clamped to a new maximum.
    void setGdThresholdMax(int max);
    void setGdRatioMax(int max);
    // Values outside 0..dp_gdRatioMax are ignored.
    void setGdRatioPos(int pos);
    void setGdGainMax(int max);
    // No range test.
    void setGdGainPos(int pos);
    void setSCircleColor(TColor c);
    void setSCircleRadius(int r);
    void setGDSliderType(GDSliderType type);
    // Copies the picture; the caller keeps its own.
    void setBackGoundImage(const QImage& image);

    // Composes the picture at once and asks for it to be shown.
    void Paint();
    const QImage& renderImage() const { return m_image; }
    int paintCount() const { return m_paintCount; }
    // The break points of the last paint.
    std::array<QPoint, 3> breakPoints() const { return {m_p0, m_p1, m_p2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void drawBackGround(class Canvas& canvas);
    // Both draw P0 -> P1 -> P2 with the canvas's pen.
    void drawEXP(Canvas* canvas);
    void drawDYN(Canvas* canvas);
    // The break points of each curve type.
    void computeExpander(int W, int H);
    void computeCompressor(int W, int H);

    TColor m_backGroundColor = clBtnFace;
    TColor m_lineColor = clRed;
    int m_lineWidth = 1;
    int m_thresholdPos = 0;
    int m_thresholdMax = 50;
    int m_ratioMax = 24;
    int m_ratioPos = 0;
    int m_gainMax = 24;
    int m_gainPos = 0;
    TColor m_circleColor = clBlue;
    int m_circleRadius = 4;
    GDSliderType m_type = GDSLIDER_DYN;
    QImage m_backImage;

    QPoint m_p0, m_p1, m_p2;
    double m_aspect = 0.0;
    double m_slope = 0.0;

    QImage m_image;
    int m_paintCount = 0;
};
