/*
 * Draws a ring of SEGMENTS spokes whose bright spot moves one step on each timer tick. The timer's
 * timeout calls step, which advances position_ and asks for a repaint. The timer runs only while
 * the widget is enabled and visible; this is re-checked after enable changes, shows and hides.
 * paintEvent colours each spoke by how far it lies behind position_.
 */
#include "app/BusyIndicator.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground); // no background of its own
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &BusyIndicator::step);
}

void BusyIndicator::setPosition(int position) {
    // The double modulo wraps in both directions: -1 gives ((-1 % 12) + 12) % 12 = 11, and 13
    // gives 1.
    position_ = ((position % SEGMENTS) + SEGMENTS) % SEGMENTS;
    update();
}

void BusyIndicator::step() {
    setPosition(position_ + 1);
}

void BusyIndicator::updateTimer() {
    // Only a visible, enabled indicator costs timer events.
    if (isEnabled() && isVisible())
        timer_.start();
    else
        timer_.stop();
}

void BusyIndicator::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) updateTimer();
    QWidget::changeEvent(event);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    // The base show runs first, so isVisible() is already true when updateTimer checks it.
    QWidget::showEvent(event);
    updateTimer();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    // For a 60-pixel widget: outer = 29, inner = 15.95, thickness = 6.
    const qreal outer = side / 2.0 - 1.0;
    const qreal inner = outer * 0.55;
    const qreal thickness = qMax<qreal>(2.0, side / 10.0);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < SEGMENTS; ++i) {
        // The running segment, the one just left behind, the two before that
        // fading out, the rest idle.
        const int behind = (position_ - i + SEGMENTS) % SEGMENTS;
        TColor c = inactiveSegmentColor;
        if (behind == 0)
            c = activeSegmentColor;
        else if (behind == 1)
            c = transitionSegmentColor;
        else if (behind <= 3)
            c = progressSegmentColor;
        QPen pen(toQColor(c, palette()), thickness, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // The -90 degrees puts spoke 0 at the top; each spoke is 30 degrees past the one before
        // it.
        const qreal angle = qDegreesToRadians(360.0 * i / SEGMENTS - 90.0);
        p.drawLine(QPointF(inner * qCos(angle), inner * qSin(angle)),
                   QPointF(outer * qCos(angle), outer * qSin(angle)));
    }
}
