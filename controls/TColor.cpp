#include "controls/TColor.h"

#include <QGuiApplication>
#include <array>

namespace {
constexpr QPalette::ColorGroup A = QPalette::Active;

// Index = low byte of a system colour.
constexpr std::array<SystemColorEntry, 31> systemColors{{
    {A, QPalette::Button},                // 0 scroll bar
    {A, QPalette::Dark},                  // 1 desktop background
    {A, QPalette::Highlight},             // 2 active caption
    {A, QPalette::Mid},                   // 3 inactive caption
    {A, QPalette::Window},                // 4 menu
    {A, QPalette::Base},                  // 5 window
    {A, QPalette::Shadow},                // 6 window frame
    {A, QPalette::WindowText},            // 7 menu text
    {A, QPalette::Text},                  // 8 window text
    {A, QPalette::HighlightedText},       // 9 caption text
    {A, QPalette::Window},                // 10 active border
    {A, QPalette::Window},                // 11 inactive border
    {A, QPalette::Mid},                   // 12 application work space
    {A, QPalette::Highlight},             // 13 highlight
    {A, QPalette::HighlightedText},       // 14 highlight text
    {A, QPalette::Button},                // 15 button face
    {A, QPalette::Dark},                  // 16 button shadow
    {QPalette::Disabled, QPalette::Text}, // 17 grey text
    {A, QPalette::ButtonText},            // 18 button text
    {A, QPalette::WindowText},            // 19 inactive caption text
    {A, QPalette::Light},                 // 20 button highlight
    {A, QPalette::Shadow},                // 21 3D dark shadow
    {A, QPalette::Midlight},              // 22 3D light
    {A, QPalette::ToolTipText},           // 23 info text
    {A, QPalette::ToolTipBase},           // 24 info background
    {A, QPalette::Window},                // 25 (unused index)
    {A, QPalette::Link},                  // 26 hot light
    {A, QPalette::Highlight},             // 27 gradient active caption
    {A, QPalette::Mid},                   // 28 gradient inactive caption
    {A, QPalette::Highlight},             // 29 menu highlight
    {A, QPalette::Window},                // 30 menu bar
}};
} // namespace

const SystemColorEntry* systemColorEntry(int index) {
    if (index < 0 || index >= int(systemColors.size())) return nullptr;
    return &systemColors[size_t(index)];
}

QColor toQColor(TColor c, const QPalette& palette) {
    if (c == clNone) return QColor(Qt::transparent);
    if (isSystemColor(c)) {
        const SystemColorEntry* e = systemColorEntry(int(c & 0xFF));
        return e ? palette.color(e->group, e->role) : QColor(0, 0, 0);
    }
    // Other high bytes (palette-relative forms) keep only the RGB part.
    return QColor(colorRed(c), colorGreen(c), colorBlue(c));
}

QColor toQColor(TColor c) {
    return toQColor(c, QGuiApplication::palette());
}

TColor fromQColor(const QColor& c) {
    const QColor rgb = c.toRgb();
    return rgbColor(rgb.red(), rgb.green(), rgb.blue());
}
