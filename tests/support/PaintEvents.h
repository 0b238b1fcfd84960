#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QWidget>

#include <algorithm>

// Counts the paint events a widget receives, for tests that check what
// happens on every paint. A handler under test calls handlerRan(): each call
// is booked on the paint event in progress, or outside any when none is.
class PaintEvents : public QObject {
public:
    explicit PaintEvents(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    // Handler runs during each paint event, in order, and outside any.
    QList<int> ranInPaint;
    int ranOutside = 0;

    void handlerRan() {
        if (m_inPaint)
            ++ranInPaint.back();
        else
            ++ranOutside;
    }
    // The handler ran once inside every paint event so far, and never outside one.
    bool onceInEveryPaint() const {
        return ranOutside == 0 && std::all_of(ranInPaint.begin(), ranInPaint.end(),
                                              [](int runs) { return runs == 1; });
    }
    int runs() const {
        int n = ranOutside;
        for (int r : ranInPaint)
            n += r;
        return n;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_inPaint) return false;
        ++count;
        ranInPaint.append(0);
        // Delivered from here, so that the end of the widget's own handling is known.
        m_inPaint = true;
        static_cast<QObject*>(watched)->event(event);
        m_inPaint = false;
        return true;
    }

private:
    bool m_inPaint = false;
};
