#include "app/About.h"
#include "app/FormLabels.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStyle>

namespace {
void styleLabel(QLabel* l, bool bold, int pixelSize, const QString& family = {}) {
    QFont f = l->font();
    if (!family.isEmpty()) f.setFamily(family);
    f.setBold(bold);
    if (pixelSize > 0) f.setPixelSize(pixelSize);
    l->setFont(f);
    l->adjustSize();
}
} // namespace

TfmAbout::TfmAbout(const VersionInfo& info, QWidget* parent, Variant variant)
    : QDialog(parent), info_(info), variant_(variant) {
    const bool conv = variant_ == Variant::Converter;
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(conv ? QStringLiteral("Prset converter")
                        : QStringLiteral("Tovark Backup/Update Utility"));
    setFixedSize(411, 205);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(7, 6, 396, 191);

    auto* aboutImg = new QLabel(panel);
    aboutImg->setObjectName(QStringLiteral("aboutImg"));
    aboutImg->setGeometry(7, 9, 87, 90);
    aboutImg->setAlignment(Qt::AlignCenter);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    aboutImg->setPixmap(icon.pixmap(87, 90));

    auto* productName = makeLabel(panel, "ProductName", QStringLiteral("Product Name :"), 99, 8);
    styleLabel(productName, true, 12);

    lbpro = makeLabel(panel, "lbpro", QString(), 192, 10);
    styleLabel(lbpro, true, 0);
    lbpro->setFixedSize(199, 20);

    QLabel* version =
        conv ? makeLabel(panel, "Version", QStringLiteral("Version :"), 135, 27)
             : makeLabel(panel, "Version", QStringLiteral("SoftwareVersion :"), 100, 27);
    styleLabel(version, true, 12);
    if (conv) version->setFixedWidth(51);

    lbv = conv ? makeLabel(panel, "lbv", QStringLiteral("4.0"), 192, 28)
               : makeLabel(panel, "lbv", QStringLiteral("V1.0"), 204, 29);
    styleLabel(lbv, true, 0);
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
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        netul->setPalette(p);
    }
    netul->setOpenExternalLinks(true);
    netul->setVisible(false);

    FormCreate();
}

void TfmAbout::FormCreate() {
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    setWindowIcon(QApplication::windowIcon());
    compLabel->setText(variant_ == Variant::Converter ? QStringLiteral("Tovark Preset Conversion")
                                                      : info_.companyName);
    compLabel->adjustSize();
}

void TfmAbout::FormShow() {
    lbpro->setText(info_.appName);
    lbv->setText(info_.appVersion);
    if (variant_ == Variant::Converter) lbv->adjustSize();
    netul->setText(info_.appUrl);
    netul->adjustSize();
}

void TfmAbout::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfmAbout::netulClick() {
    // The caption is the link target; the label itself stays hidden.
    netul->setProperty("URL", netul->text());
}

void TfmAbout::btnOKClick() {
    accept();
}
