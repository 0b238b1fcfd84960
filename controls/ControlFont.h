#pragma once

#include <QFont>

// The face every control draws its text in. The controls' cells (radio
// items, label boxes, buttons, plot margins) are laid out in pixels for a
// small sans-serif face 11 pixels high, and their captions must fit them:
// Liberation Sans at that size does ("QFactor10" with its radio mark takes 77
// of its 79 pixels, where DejaVu Sans needs 82). The size is given in pixels,
// so neither the desktop's font settings nor its dot density change the
// layout. Arial has the same widths and DejaVu Sans Condensed is narrower;
// they stand in where Liberation Sans is not installed.
QFont controlFont();
