#pragma once
// Labels and buttons as the form descriptions place them: a named label at a
// position, sized to its text; a named switch button at a fixed place.
#include <QLabel>

class CSwitchButton;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y);
// A named label with a fixed place and size.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
// A face of the layout at a size in pixels.
QFont pixelFont(const QString& family, int pixels, bool bold);
// A named switch button with a fixed place and size.
CSwitchButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& geometry);
