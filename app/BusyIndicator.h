#pragma once
// A circular busy indicator: a ring of segments in which one bright segment
// runs round while the widget is enabled and visible. Shown by the preset
// dialogs while they wait for the mixer.
#include "controls/TColor.h"

#include <QTimer>
#include <QWidget>

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int SEGMENTS = 12;

    explicit BusyIndicator(QWidget* parent = nullptr);

    // Time between two steps of the running segment.
    void setInterval(int ms) { timer_.setInterval(ms); }
    int interval() const { return timer_.interval(); }

    // The segment that is lit, 0 .. SEGMENTS - 1.
    int position() const { return position_; }
    void setPosition(int position);
    // True while the segment runs (enabled and visible).
    bool isRunning() const { return timer_.isActive(); }

    TColor activeSegmentColor = 16752543;
    TColor inactiveSegmentColor = clSilver;
    TColor transitionSegmentColor = 10485760;
    TColor progressSegmentColor = 4194432;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();
    void step();

    QTimer timer_;
    int position_ = 0;
};
