/*
 * Builds named labels and switch buttons at fixed layout positions and chooses the fonts for them.
 * fitFace steps a label's pixel size down until its text fits the given room.
 */
#include "app/FormLabels.h"

#include "controls/SwitcherButton.h"

#include <QFontMetrics>

// The label is moved first and then sized to its text by adjustSize.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

QFont pixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont programFace() {
    // Registered on each call; the face then resolves to the first installed family of the list.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans Condensed"),
                                QStringLiteral("DejaVu Sans")});
    QFont face(QStringLiteral("MS Sans Serif"));
    face.setPixelSize(11);
    return face;
}

void fitFace(QLabel* label, int largestPixels, QSize room) {
    constexpr int smallestPixels = 6;
    // The default QSize() is invalid, so the label's own contents rectangle is used as the room.
    if (!room.isValid()) room = label->contentsRect().size();
    int flags = int(label->alignment());
    if (label->wordWrap()) flags |= Qt::TextWordWrap;
    QFont face = label->font();
    int pixels = largestPixels;
    // The loop stops at the first size that fits; if none fits, it ends at 6 pixels and that size
    // is set.
    for (; pixels > smallestPixels; --pixels) {
        face.setPixelSize(pixels);
        const QSize needed =
            QFontMetrics(face)
                .boundingRect(QRect(0, 0, room.width(), QWIDGETSIZE_MAX), flags, label->text())
                .size();
        if (needed.width() <= room.width() && needed.height() <= room.height()) break;
    }
    face.setPixelSize(pixels);
    label->setFont(face);
}

CSwitchButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& geometry) {
    auto* b = new CSwitchButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}
