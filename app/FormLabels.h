#pragma once
// Labels as the form descriptions place them: a named label at a position,
// sized to its text.
#include <QLabel>

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y);
// A named label with a fixed place and size.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
// A face of the layout at a size in pixels.
QFont pixelFont(const QString& family, int pixels, bool bold);
