/*
 * Builds the 11-pixel sans-serif face the controls draw in, trying the listed families in order.
 */
#include "controls/ControlFont.h"

#include <QStringList>

QFont controlFont() {
    QFont f(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                        QStringLiteral("DejaVu Sans Condensed")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}
