#pragma once
// A horizontal gauge: a bar in the fore colour filled to progress / maximum
// on a white face, with the percentage in the middle. The firmware and preset
// dialogs count transfer blocks with it.
#include "controls/TColor.h"

#include <QWidget>

class ProgressGauge : public QWidget {
    Q_OBJECT
public:
    explicit ProgressGauge(QWidget* parent = nullptr);

    int maxValue() const { return maxValue_; }
    // Keeps the progress within 0 .. maximum.
    void setMaxValue(int max);
    int progress() const { return progress_; }
    void setProgress(int progress);
    // Whole percent of the maximum; 0 while the maximum is 0.
    int percentDone() const;

    TColor foreColor() const { return foreColor_; }
    void setForeColor(TColor c);
    TColor backColor() const { return backColor_; }
    void setBackColor(TColor c);
    // Whether the percentage is drawn over the bar (on by default).
    bool showText() const { return showText_; }
    void setShowText(bool on);

    QSize sizeHint() const override { return {100, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxValue_ = 100;
    int progress_ = 0;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    bool showText_ = true;
};
