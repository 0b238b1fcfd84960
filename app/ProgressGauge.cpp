/*
 * Draws a bold-faced bar that fills its face in proportion to progress over maximum and can print
 * the percentage. Each setter repaints, and progress is always clamped to 0..max, so painting
 * never overflows the face.
 */
#include "app/ProgressGauge.h"

#include <QPainter>

ProgressGauge::ProgressGauge(QWidget* parent) : QWidget(parent) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void ProgressGauge::setMaxValue(int max) {
    maxValue_ = qMax(0, max);
    // Lowering the maximum pulls progress down with it: progress 80 with a new max of 50 becomes
    // 50.
    progress_ = qBound(0, progress_, maxValue_);
    update();
}

void ProgressGauge::setProgress(int progress) {
    progress_ = qBound(0, progress, maxValue_);
    update();
}

int ProgressGauge::percentDone() const {
    // The 64-bit product keeps progress times 100 from overflowing; with max 0 the gauge reads 0%.
    // For progress 1 of 3: 100/3 truncates to 33.
    return maxValue_ > 0 ? int(qint64(progress_) * 100 / maxValue_) : 0;
}

void ProgressGauge::setForeColor(TColor c) {
    foreColor_ = c;
    update();
}

void ProgressGauge::setBackColor(TColor c) {
    backColor_ = c;
    update();
}

void ProgressGauge::setShowText(bool on) {
    showText_ = on;
    update();
}

void ProgressGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect face = rect().adjusted(1, 1, -1, -1);
    p.fillRect(rect(), toQColor(clGray, palette()));
    p.fillRect(face, toQColor(backColor_, palette()));
    if (maxValue_ > 0 && progress_ > 0) {
        // The width truncates: a 98-pixel face at 1 of 3 fills 32 pixels.
        const int w = int(qint64(face.width()) * progress_ / maxValue_);
        p.fillRect(QRect(face.left(), face.top(), w, face.height()),
                   toQColor(foreColor_, palette()));
    }
    if (!showText_) return;
    p.setPen(toQColor(clBlack, palette()));
    p.drawText(face, Qt::AlignCenter, QString::number(percentDone()) + QLatin1Char('%'));
}
