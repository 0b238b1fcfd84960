// The version file: first-run defaults in their key order, the rules applied
// when reading, and a lib folder that cannot be written.
#include "app/VerIni.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// If the file cannot be opened, an empty array is returned, so a missing file never equals any
// expected non-empty text.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// When QVERIFY fails here, it returns only from this helper; the calling test goes on and fails on
// its later checks.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

class TestVerIni : public QObject {
    Q_OBJECT
private slots:
    // On a first run in an empty folder, Ver.ini is written with [ver] first, a blank line, then
    // [App-config]. Keys appear in exactly this order.
    void firstRunWritesDefaultsInOrder() {
        QTemporaryDir dir;
        // A folder without Ver.ini makes readVerIni write the defaults and report created.
        const VerIniResult r = readVerIni(dir.path());
        QVERIFY(r.ok());
        QVERIFY(r.created);
        QCOMPARE(readAll(dir.path() + "/Ver.ini"),
                 QByteArray("[ver]\n"
                            "MCU_VER=MCU_Firmware_1_V4.5\n"
                            "KEY_VER=MCU_Firmware_2_V2.8\n"
                            "DSP1_VER=DSP_Firmware_1_V4.0\n"
                            "DSP2_VER=DSP_Firmware_2_V4.0\n"
                            "\n"
                            "[App-config]\n"
                            "Ver=V1.0.1\n"
                            "Name=DigitalMixer Firmware UpdateTool\n"
                            "Url=http://www.tovark.com\n"
                            "CompName=Tovark Audio\n"
                            "Utype=0\n"
                            "Delay=30\n"));
        // The returned values equal the defaults that were just written.
        QCOMPARE(r.info.appName, QString("DigitalMixer Firmware UpdateTool"));
        QCOMPARE(r.info.appVersion, QString("V1.0.1"));
        QCOMPARE(r.info.appUrl, QString("http://www.tovark.com"));
        QCOMPARE(r.info.companyName, QString("Tovark Audio"));
        QCOMPARE(r.info.utype, quint8(0));
        QCOMPARE(r.info.rebootDelay, 30);
        // The labels are only known from the next start on.
        QVERIFY(!r.info.labelsRead);
        for (const QString& l : r.info.versionLabels)
            QVERIFY(l.isEmpty());

        // Second start: the file is read, not rewritten.
        const QByteArray before = readAll(dir.path() + "/Ver.ini");
        // The second call finds the file and reads it. It sets labelsRead and fills the labels
        // from [ver] in MCU, KEY, DSP1, DSP2 order, so index 0 is MCU_VER and index 3 is DSP2_VER.
        const VerIniResult again = readVerIni(dir.path());
        QVERIFY(again.ok());
        QVERIFY(!again.created);
        QVERIFY(again.info.labelsRead);
        QCOMPARE(again.info.versionLabels[0], QString("MCU_Firmware_1_V4.5"));
        QCOMPARE(again.info.versionLabels[3], QString("DSP_Firmware_2_V4.0"));
        // A byte-for-byte comparison shows the existing file is not rewritten.
        QCOMPARE(readAll(dir.path() + "/Ver.ini"), before);
    }

    // Rows hold only an [App-config] body. Delay below 25 is raised to 25, and text that is not an
    // int falls back to 30. Utype keeps only its low byte, and any non-zero result becomes 1.
    void valuesAreReadAndBounded_data() {
        QTest::addColumn<QByteArray>("appConfig");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("utype");
        // 10 and -5 both end up at the floor of 25, while 25 and 60 are kept.
        QTest::newRow("delay 10 raised") << QByteArray("Delay=10\n") << 25 << 0;
        QTest::newRow("delay 60 kept") << QByteArray("Delay=60\n") << 60 << 0;
        QTest::newRow("delay 25 kept") << QByteArray("Delay=25\n") << 25 << 0;
        QTest::newRow("delay negative") << QByteArray("Delay=-5\n") << 25 << 0;
        // "abc" and 99999999999, which is beyond int, both fail to parse, so the default 30
        // applies.
        QTest::newRow("delay not a number") << QByteArray("Delay=abc\n") << 30 << 0;
        QTest::newRow("delay too large for int") << QByteArray("Delay=99999999999\n") << 30 << 0;
        // 5 folds to 1. 256 has a low byte of 0 and stays 0. -1 has a low byte of 0xFF and folds
        // to 1.
        QTest::newRow("utype 5 folds to 1") << QByteArray("Utype=5\n") << 30 << 1;
        QTest::newRow("utype 256 low byte 0") << QByteArray("Utype=256\n") << 30 << 0;
        QTest::newRow("utype -1 low byte FF") << QByteArray("Utype=-1\n") << 30 << 1;
        QTest::newRow("utype 1") << QByteArray("Utype=1\n") << 30 << 1;
    }
    void valuesAreReadAndBounded() {
        QFETCH(QByteArray, appConfig);
        QFETCH(int, delay);
        QFETCH(int, utype);
        QTemporaryDir dir;
        // There is no [ver] section and no other keys, so everything else comes from the defaults.
        writeFile(dir.path() + "/Ver.ini", "[App-config]\n" + appConfig);
        const VerIniResult r = readVerIni(dir.path());
        QVERIFY(r.ok());
        QCOMPARE(r.info.rebootDelay, delay);
        QCOMPARE(int(r.info.utype), utype);
    }

    void existingFileValuesAndMissingKeys() {
        QTemporaryDir dir;
        // CRLF line ends still parse: the read values compare equal without a trailing carriage
        // return.
        const QByteArray text = "[ver]\r\n"
                                "KEY_VER=Key 3.0\r\n"
                                "[App-config]\r\n"
                                "Name=Other Name\r\n"
                                "Ver=V2.0\r\n"
                                "Delay=2000000000\r\n";
        writeFile(dir.path() + "/Ver.ini", text);
        const VerIniResult r = readVerIni(dir.path());
        QVERIFY(r.ok());
        QVERIFY(!r.created);
        QCOMPARE(r.info.appName, QString("Other Name"));
        QCOMPARE(r.info.appVersion, QString("V2.0"));
        // Missing keys take their defaults one by one.
        QCOMPARE(r.info.appUrl, QString("http://www.tovark.com"));
        QCOMPARE(r.info.companyName, QString("Tovark Audio"));
        QCOMPARE(r.info.versionLabels[0], QString("MCU_Firmware_1_V4.5"));
        // Only KEY_VER is given, so index 1 takes it and the other labels keep their defaults.
        QCOMPARE(r.info.versionLabels[1], QString("Key 3.0"));
        QCOMPARE(r.info.versionLabels[2], QString("DSP_Firmware_1_V4.0"));
        // A huge delay does not wrap when turned into milliseconds.
        QCOMPARE(r.info.rebootDelayMs(), qint64(2000000000) * 1000);
        // Missing keys are filled in memory only; the file keeps its original bytes.
        QCOMPARE(readAll(dir.path() + "/Ver.ini"), text);
    }

    // Without a lib folder, Ver.ini cannot be written. Defaults are still returned, created stays
    // false, and the error text names the file.
    void missingLibFolderKeepsDefaultsAndReportsError() {
        QTemporaryDir dir;
        const QString lib = dir.path() + "/lib"; // never created
        const VerIniResult r = readVerIni(lib);
        QVERIFY(!r.ok());
        QVERIFY(!r.created);
        QVERIFY(r.error.contains("Ver.ini"));
        QCOMPARE(r.info.rebootDelay, 30);
        QCOMPARE(r.info.appName, QString("DigitalMixer Firmware UpdateTool"));
        QCOMPARE(r.info.appVersion, QString("V1.0.1"));
        QVERIFY(!QFile::exists(lib + "/Ver.ini"));
        // writeDefaultVerIni reports the same failure by throwing platform::IniError instead of
        // returning a status.
        QVERIFY_THROWS_EXCEPTION(platform::IniError, writeDefaultVerIni(lib));
    }

    // The Converter kind writes only the four [App-config] program keys, with no [ver] section and
    // no Utype or Delay.
    void converterKeepsOnlyProgramKeys() {
        QTemporaryDir dir;
        const VerIniResult r = readVerIni(dir.path(), VerIniKind::Converter);
        QVERIFY(r.ok());
        QCOMPARE(readAll(dir.path() + "/Ver.ini"),
                 QByteArray("[App-config]\n"
                            "Ver=V1.0.1\n"
                            "Name=DigitalMixer Firmware UpdateTool\n"
                            "Url=http://www.tovark.com\n"
                            "CompName=Tovark Audio\n"));
        QCOMPARE(r.info.appName, QString("DigitalMixer Firmware UpdateTool"));

        // Utype is stored unfolded; Delay and the labels are not read.
        QTemporaryDir dir2;
        // Utype 5 is kept as 5 in Converter mode. Delay stays 0, neither read nor defaulted to 30.
        // The labels stay unread even though [ver] is present.
        writeFile(dir2.path() + "/Ver.ini", "[ver]\nMCU_VER=x\n[App-config]\nUtype=5\nDelay=60\n");
        const VerIniResult c = readVerIni(dir2.path(), VerIniKind::Converter);
        QCOMPARE(int(c.info.utype), 5);
        QCOMPARE(c.info.rebootDelay, 0);
        QVERIFY(!c.info.labelsRead);
        QVERIFY(c.info.versionLabels[0].isEmpty());
    }
};

// No widgets are involved, so the guiless main with a core application is enough.
QTEST_GUILESS_MAIN(TestVerIni)
#include "tst_verini.moc"
