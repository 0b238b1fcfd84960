/*
 * Builds a fixed-size About box from a copy of the version details. The constructor lays out an
 * icon and caption/value label pairs on a raised panel, then calls FormCreate once to set the
 * background and the hidden company text. Each show goes through showEvent to FormShow, which
 * writes the program name, version and web address from the copy into the fixed label boxes and
 * shrinks text to fit. The Converter variant moves the version caption, keeps its value label
 * sized to its text, and replaces the company text with a fixed one.
 */
#include "app/About.h"
#include "app/FormLabels.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStyle>

namespace {
// The captions' size in pixels; the values beside them take the window's.
constexpr int kCaptionPixels = 12;
// Where the product name and the version begin: the captions end before them.
constexpr int kNameX = 192;
constexpr int kVersionX = 204;

// A pixelSize of 0 or less keeps the inherited size, and an empty family keeps the inherited face.
// adjustSize then makes the label fit the new font; a label given a fixed size afterwards keeps
// that size instead.
void styleLabel(QLabel* l, bool bold, int pixelSize, const QString& family = {}) {
    QFont f = l->font();
    if (!family.isEmpty()) f.setFamily(family);
    f.setBold(bold);
    if (pixelSize > 0) f.setPixelSize(pixelSize);
    l->setFont(f);
    l->adjustSize();
}

// A caption that ends before the text beside it, in a smaller size where the
// face is wider than the layout's.
void fitCaption(QLabel* l, int roomWidth) {
    // The room is the width from the caption's left edge to the start of its value, with no height
    // limit. For "Product Name :" at x 99 this is 192 - 99 = 93 pixels.
    fitFace(l, kCaptionPixels, QSize(roomWidth, QWIDGETSIZE_MAX));
    l->adjustSize();
}
} // namespace

TfmAbout::TfmAbout(const VersionInfo& info, QWidget* parent, Variant variant)
    : QDialog(parent), info_(info), variant_(variant) {
    const bool conv = variant_ == Variant::Converter;
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(conv ? QStringLiteral("Prset converter")
                        : QStringLiteral("Tovark Backup/Update Utility"));
    // The panel below sits inside this size with a margin: 7 + 396 = 403 of 411 and 6 + 191 = 197
    // of 205.
    setFixedSize(411, 205);
    // The windows' face: a dialog takes the desktop's, which is wider.
    setFont(programFace());

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(7, 6, 396, 191);

    auto* aboutImg = new QLabel(panel);
    aboutImg->setObjectName(QStringLiteral("aboutImg"));
    aboutImg->setGeometry(7, 9, 87, 90);
    aboutImg->setAlignment(Qt::AlignCenter);
    QIcon icon = QApplication::windowIcon();
    // An application without a window icon shows the style's information icon instead, so the
    // image box is never empty.
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    aboutImg->setPixmap(icon.pixmap(87, 90));

    auto* productName = makeLabel(panel, "ProductName", QStringLiteral("Product Name :"), 99, 8);
    styleLabel(productName, true, kCaptionPixels);
    fitCaption(productName, kNameX - productName->x());

    // Its text stays empty until FormShow fills it.
    lbpro = makeLabel(panel, "lbpro", QString(), kNameX, 10);
    styleLabel(lbpro, true, 0);
    lbpro->setFixedSize(199, 20);

    QLabel* version =
        conv ? makeLabel(panel, "Version", QStringLiteral("Version :"), 135, 27)
             : makeLabel(panel, "Version", QStringLiteral("SoftwareVersion :"), 100, 27);
    styleLabel(version, true, kCaptionPixels);
    if (conv) {
        // The converter's caption ends at 135 + 51 = 186, before its value starts at kNameX (192).
        version->setFixedWidth(51);
        fitFace(version, kCaptionPixels);
    } else {
        // For the utility, the caption at x 100 gets 204 - 100 = 104 pixels before its value.
        fitCaption(version, kVersionX - version->x());
    }

    // "4.0" and "V1.0" only show until FormShow replaces them with the version from the details.
    lbv = conv ? makeLabel(panel, "lbv", QStringLiteral("4.0"), kNameX, 28)
               : makeLabel(panel, "lbv", QStringLiteral("V1.0"), kVersionX, 29);
    styleLabel(lbv, true, 0);
    // Only the utility's value gets a fixed box; the converter's label is resized to its text on
    // each show.
    if (!conv) lbv->setFixedSize(175, 13);

    auto* rights = makeLabel(panel, "StaticText1",
                             QStringLiteral("Copyright (C) 2016. All rights reserved."), 100, 47);
    styleLabel(rights, true, 0);

    compLabel = makeLabel(panel, "compLabel", QString(), 100, 71);
    styleLabel(compLabel, true, 12, QStringLiteral("Arial"));
    compLabel->setVisible(false);

    netul = makeLabel(panel, "netul", QString(), 116, 103);
    {
        QFont f = netul->font();
        f.setFamily(QStringLiteral("Tahoma"));
        f.setUnderline(true);
        netul->setFont(f);
        QPalette p = netul->palette();
        // The link is drawn in the palette's highlight colour.
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        netul->setPalette(p);
    }
    netul->setOpenExternalLinks(true);
    netul->setVisible(false);

    // FormCreate writes to compLabel, so it must run after every label exists.
    FormCreate();
}

void TfmAbout::FormCreate() {
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    setWindowIcon(QApplication::windowIcon());
    // The converter shows a fixed text here; the utility shows the company name from the details.
    compLabel->setText(variant_ == Variant::Converter ? QStringLiteral("Tovark Preset Conversion")
                                                      : info_.companyName);
    compLabel->adjustSize();
}

void TfmAbout::FormShow() {
    // The boxes keep their size: a long name is drawn smaller, never cut.
    const int pixels = font().pixelSize();
    // The font size is the dialog's, so fitFace only goes below it for a name wider than its
    // 199-pixel box.
    lbpro->setText(info_.appName);
    fitFace(lbpro, pixels);
    lbv->setText(info_.appVersion);
    if (variant_ == Variant::Converter)
        lbv->adjustSize();
    else
        fitFace(lbv, pixels);
    netul->setText(info_.appUrl);
    netul->adjustSize();
}

// Runs on every show, spontaneous ones included, so the labels are refilled from the stored
// details each time before the base handling.
void TfmAbout::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfmAbout::netulClick() {
    // The caption is the link target; the label itself stays hidden.
    netul->setProperty("URL", netul->text());
}

void TfmAbout::btnOKClick() {
    // Closes the dialog with the Accepted result.
    accept();
}
