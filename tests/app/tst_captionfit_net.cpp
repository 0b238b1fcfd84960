// Every window of both programs, rendered offscreen with the faces this
// machine has: no caption runs past its own box or into another control.
// The windows are laid out in pixels for a narrow face; a wider substitute
// must shrink rather than cut a text or write it over its neighbour.
#include "app/About.h"
#include "app/FPresetSaveLoadForm.h"
#include "app/FSavePresetnameForm.h"
#include "app/FirmwareUpdateForm.h"
#include "app/MainForm.h"
#include "app/VerIni.h"
#include "controls/RzButton.h"
#include "conversion/ConversionDialog.h"
#include "conversion/ConversionProgram.h"
#include "platform/Dialogs.h"
#include "presets/XCoreData.h"
#include "support/HangGuard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// Where the widget draws its caption, in its own coordinates, and the room
// it has for it. Widgets without a caption give an empty text rectangle.
struct Caption {
    QString text;
    QRect drawn;
    QRect room;
};

Caption captionOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return {};
        QRect room = label->contentsRect();
        const int m = label->margin();
        room.adjust(m, m, -m, -m);
        int flags = int(label->alignment());
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        return {label->text(), label->fontMetrics().boundingRect(room, flags, label->text()), room};
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        if (box->title().isEmpty()) return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.textAlignment = box->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        opt.lineWidth = 1;
        const QRect label =
            box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        return {box->title(), label, box->rect()};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return {};
        const QFontMetrics fm = button->fontMetrics();
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
            // Its mark and the text beside it, as the style sizes them.
            const QSize needed = button->sizeHint();
            return {button->text(),
                    QRect(QPoint(0, (button->height() - needed.height()) / 2), needed),
                    button->rect()};
        }
        QRect room;
        auto* rz = qobject_cast<RzButton*>(w);
        if (rz && !rz->themeAware()) {
            room = button->rect().adjusted(2, 2, -2, -2);
        } else {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        }
        return {button->text(), fm.boundingRect(room, flags, button->text()), room};
    }
    return {};
}

// The captions of one window that run past their own room, over a control
// beside them, or over a control inside them (a group box's title). A label
// beside one stands in the way with its text only: the rest of its box is
// empty, and the layout lets such boxes overlap.
QStringList captionFaults(QWidget* window) {
    QStringList faults;
    const auto shown = [window](const QWidget* w) {
        return !w->isWindow() && w->isVisibleTo(window);
    };
    // What a control beside a caption covers, in its parent's coordinates.
    const auto obstacle = [](QWidget* w) {
        return qobject_cast<QLabel*>(w) ? captionOf(w).drawn.translated(w->pos()) : w->geometry();
    };
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!shown(w)) continue;
        if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenuBar*>(w->parentWidget())) continue;
        const Caption c = captionOf(w);
        if (c.text.isEmpty()) continue;
        const QString what =
            QStringLiteral("%1 \"%2\"")
                .arg(nameOf(w), QString(c.text).replace(u'\n', QStringLiteral("\\n")));
        if (!c.room.contains(c.drawn))
            faults << QStringLiteral("%1 needs %2, has %3 (%4 %5 px)")
                          .arg(what, rectText(c.drawn), rectText(c.room), w->font().family())
                          .arg(w->font().pixelSize());
        // A control that holds the whole of this one is its backdrop (a bevel,
        // a panel): the text must stay inside it.
        const QRect drawn = c.drawn.translated(w->pos());
        for (QObject* o : w->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (!other || other == w || !shown(other)) continue;
            const QRect g = obstacle(other);
            if (g.isEmpty()) continue;
            if (g.contains(w->geometry())) {
                if (!g.contains(drawn))
                    faults << QStringLiteral("%1 at %2 leaves its backdrop %3 at %4")
                                  .arg(what, rectText(drawn), nameOf(other), rectText(g));
            } else if (g.intersects(drawn)) {
                faults << QStringLiteral("%1 at %2 runs into %3 at %4")
                              .arg(what, rectText(drawn), nameOf(other), rectText(g));
            }
        }
        if (qobject_cast<QGroupBox*>(w)) {
            for (QObject* o : w->children()) {
                auto* inner = qobject_cast<QWidget*>(o);
                if (inner && shown(inner) && obstacle(inner).intersects(c.drawn))
                    faults << QStringLiteral("%1 at %2 runs into %3 at %4")
                                  .arg(what, rectText(c.drawn), nameOf(inner),
                                       rectText(obstacle(inner)));
            }
        }
    }
    return faults;
}

} // namespace

class TestCaptionFit : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> lib;
    QStringList faults;

    TMainForm::Options options() {
        TMainForm::Options o;
        o.libDir = lib->path();
        o.programDir = lib->path();
        o.startDiscovery = false;
        o.portLister = [] { return QStringList{}; };
        return o;
    }

    void check(QWidget& window, const QString& name) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kHangGuardMs));
        for (const QString& f : captionFaults(&window))
            faults << name + QStringLiteral(": ") + f;
        window.close();
    }

    // Every fault on a line of its own: the test's message would cut them.
    void report() {
        for (const QString& f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(
            faults.isEmpty(),
            qPrintable(QStringLiteral("%1 captions do not fit their room").arg(faults.size())));
    }

private slots:
    void init() {
        platform::installScriptedDialogs();
        lib = std::make_unique<QTemporaryDir>();
        faults.clear();
    }
    void cleanup() { platform::setDialogs(nullptr); }

    // The utility's main window and every box it opens, with the texts of a
    // first start.
    void utilityWindows() {
        TData data;
        TMainForm main(data, options());
        check(main, QStringLiteral("main window"));
        TFirmwareWindow firmware(main.session(), data, 30, &main);
        check(firmware, QStringLiteral("firmware window"));
        TPrsetSaveLoadForm presets(main.session(), data, &main);
        check(presets, QStringLiteral("preset dialog"));
        TFPresetNameSave name(data, &main);
        check(name, QStringLiteral("preset-name dialog"));
        TfmAbout about(readVerIni(lib->path()).info, &main);
        check(about, QStringLiteral("About box"));
        QCOMPARE(about.lbpro->text(), QString("DigitalMixer Firmware UpdateTool"));
        QCOMPARE(about.lbpro->size(), QSize(199, 20));
        report();
    }

    void conversionWindows() {
        TData data;
        TMainForm main(data, conversion::mainFormOptions(options()));
        check(main, QStringLiteral("conversion window"));
        conversion::TPrsetSaveLoadForm dialog(main.session(), data, &main);
        check(dialog, QStringLiteral("conversion dialog"));
        TfmAbout about(readVerIni(lib->path(), VerIniKind::Converter).info, &main,
                       TfmAbout::Variant::Converter);
        check(about, QStringLiteral("converter's About box"));
        QCOMPARE(about.lbpro->text(), QString("DigitalMixer Firmware UpdateTool"));
        QCOMPARE(about.lbpro->size(), QSize(199, 20));
        report();
    }
};

QTEST_MAIN(TestCaptionFit)
#include "tst_captionfit_net.moc"
