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
// The face both programs' windows are laid out in, 11 pixels high. The
// layouts were drawn for a narrow sans-serif face; the nearest installed one
// stands in for it.
QFont programFace();
// Gives the label the largest size of its face, at most largestPixels (and
// 6 at the least), at which its text fits room: the label's own box when no
// room is given. A wider face than the layout's gets smaller rather than cut
// the text or write it over a neighbour.
void fitFace(QLabel* label, int largestPixels, QSize room = QSize());
// A named switch button with a fixed place and size.
CSwitchButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& geometry);
