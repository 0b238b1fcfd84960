// The About box shows the version file's name and version; the company name
// and web address stay hidden.
#include "app/About.h"
#include "app/VerIni.h"
#include "support/HangGuard.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Each test builds the About box from what readVerIni returns for a temporary folder. The cases
// are a folder with no version file, a folder with a written Ver.ini, and the converter's kind and
// variant.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    // With an empty folder readVerIni still reports ok and hands back the default texts checked
    // below.
    void firstRunShowsDefaults() {
        QTemporaryDir dir;
        const VerIniResult r = readVerIni(dir.path());
        QVERIFY(r.ok());
        TfmAbout about(r.info);
        about.show();
        // kHangGuardMs bounds the wait, so a window that never gets exposed fails the test rather
        // than stalling it.
        QVERIFY(QTest::qWaitForWindowExposed(&about, kHangGuardMs));
        QCOMPARE(about.windowTitle(), QString("Tovark Backup/Update Utility"));
        QCOMPARE(about.size(), QSize(411, 205));
        QCOMPARE(about.lbpro->text(), QString("DigitalMixer Firmware UpdateTool"));
        QCOMPARE(about.lbv->text(), QString("V1.0.1"));
        QCOMPARE(about.compLabel->text(), QString("Tovark Audio"));
        QCOMPARE(about.netul->text(), QString("http://www.tovark.com"));
        // Both labels carry their texts but stay hidden while the box itself is shown.
        QVERIFY(!about.compLabel->isVisible());
        QVERIFY(!about.netul->isVisible());
        // The caption is found by object name; its text differs between the two variants (compare
        // converterCaptions).
        auto* caption = about.findChild<QLabel*>("Version");
        QVERIFY(caption);
        QCOMPARE(caption->text(), QString("SoftwareVersion :"));
        QCOMPARE(about.findChild<QLabel*>("ProductName")->text(), QString("Product Name :"));
    }

    // Name, Ver and CompName under [App-config] each replace the matching default, and the company
    // label stays hidden even with a new text.
    void changedFileShowsNewTexts() {
        QTemporaryDir dir;
        QFile f(dir.path() + "/Ver.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[App-config]\nName=Renamed Tool\nVer=V9.9\nCompName=Hidden Co\n");
        f.close();
        TfmAbout about(readVerIni(dir.path()).info);
        // Construction alone leaves lbpro empty, so the texts must be checked after show().
        QVERIFY(about.lbpro->text().isEmpty()); // filled when shown
        about.show();
        QCOMPARE(about.lbpro->text(), QString("Renamed Tool"));
        QCOMPARE(about.lbv->text(), QString("V9.9"));
        QCOMPARE(about.compLabel->text(), QString("Hidden Co"));
        QVERIFY(!about.compLabel->isVisible());
    }

    // For the converter the product name and version keep the utility's defaults, while the title,
    // the version caption and the company text change.
    void converterCaptions() {
        QTemporaryDir dir;
        TfmAbout about(readVerIni(dir.path(), VerIniKind::Converter).info, nullptr,
                       TfmAbout::Variant::Converter);
        about.show();
        QCOMPARE(about.windowTitle(), QString("Prset converter"));
        QCOMPARE(about.findChild<QLabel*>("Version")->text(), QString("Version :"));
        QCOMPARE(about.lbpro->text(), QString("DigitalMixer Firmware UpdateTool"));
        QCOMPARE(about.lbv->text(), QString("V1.0.1"));
        QCOMPARE(about.compLabel->text(), QString("Tovark Preset Conversion"));
        QVERIFY(!about.compLabel->isVisible());
    }
};

// The box is a real widget, so a full application object is needed; the export test gets by with
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
