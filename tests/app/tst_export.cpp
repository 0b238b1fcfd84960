// File-to-source export: the exact array text, the messages, and failures
// that must not pass for success.
#include "app/SourceExport.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// An unopenable file gives an empty array, so a missing output compares unequal to every expected
// text in these tests.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The input always goes to input.bin in the given folder; the path is returned even when the write
// fails.
QString writeInput(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("input.bin");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}
} // namespace

class TestExport : public QObject {
    Q_OBJECT
    platform::ScriptedDialogs* dialogs = nullptr;

private slots:
    // The scripted dialogs answer file choices and confirmations from queues and log every message
    // and open request instead of showing anything.
    void init() {
        dialogs = &platform::installScriptedDialogs();
    }
    void cleanup() {
        platform::setDialogs(nullptr);
        dialogs = nullptr;
    }

    // The expected text opens with "const char DspImage<index+1>[]={" and CRLF. Each run of up to
    // 16 bytes starts with a bare CR and is written as 0xHH, entries in upper-case hex. The text
    // closes with CRLF, "};" and CRLF. With 17 bytes, sixteen entries share the first run and 0x10
    // starts a second.
    void exportText_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("outName");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << 0 << "fDspImage1.cpp"
                               << QByteArray("const char DspImage1[]={\r\n\r\n};\r\n");
        QTest::newRow("17 bytes") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f10") << 1
                                  << "fDspImage2.cpp"
                                  << QByteArray("const char DspImage2[]={\r\n"
                                                "\r0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,"
                                                "0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,"
                                                "\r0x10,"
                                                "\r\n};\r\n");
        // 0x0A must come out as hex text, not as a line break, and 0xFF as two digits with no sign
        // extension.
        QTest::newRow("0A and FF")
            << QByteArray("\x0A\xFF", 2) << 0 << "fDspImage1.cpp"
            << QByteArray("const char DspImage1[]={\r\n\r0x0A,0xFF,\r\n};\r\n");
    }
    void exportText() {
        QFETCH(QByteArray, input);
        QFETCH(int, index);
        QFETCH(QString, outName);
        QFETCH(QByteArray, expected);
        QTemporaryDir in, prog;
        const QString path = writeInput(in, input);
        // The chosen name is padded with blanks; edInput ending up with the bare path shows they
        // are trimmed.
        dialogs->queueFile("  " + path + " ");
        QStringList edInput{"old line"};
        // dspSendClick replaces the whole of edInput with the chosen path and reports success in
        // the tool's own spelling.
        dspSendClick(index, prog.path(), edInput);
        QCOMPARE(readAll(prog.filePath(outName)), expected);
        QCOMPARE(edInput, QStringList{path});
        QCOMPARE(dialogs->messages(), QStringList{"Sucess export files"});
    }

    // The output is truncated before writing, so no tail of a longer old file is left behind.
    void replacesAnExistingOutput() {
        QTemporaryDir in, prog;
        QFile old(prog.filePath("fDspImage1.cpp"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("a much longer old text that must not survive anywhere in the new file");
        old.close();
        dialogs->queueFile(writeInput(in, QByteArray("\x01", 1)));
        // On success exportSourceArray returns the chosen path.
        QCOMPARE(exportSourceArray(0, prog.path()), in.filePath("input.bin"));
        QCOMPARE(readAll(prog.filePath("fDspImage1.cpp")),
                 QByteArray("const char DspImage1[]={\r\n\r0x01,\r\n};\r\n"));
    }

    void nothingChosen() {
        QTemporaryDir prog;
        // Cancelled, and a name of blanks only: "0", no file, no message.
        dialogs->queueFile(std::nullopt);
        // A cancelled choice yields the string "0" rather than an empty one.
        QCOMPARE(exportSourceArray(0, prog.path()), QString("0"));
        dialogs->queueFile("   ");
        QStringList edInput{"old line"};
        dspSendClick(0, prog.path(), edInput);
        // A name of blanks only clears edInput instead of keeping the old line.
        QVERIFY(edInput.isEmpty());
        QVERIFY(dialogs->messages().isEmpty());
        QVERIFY(!QFile::exists(prog.filePath("fDspImage1.cpp")));

        // No "DSP Select" item: nothing happens at all.
        edInput = QStringList{"kept"};
        // With index -1 no file dialog is opened, so the log holds only the two opens of the
        // earlier calls.
        dspSendClick(-1, prog.path(), edInput);
        QCOMPARE(edInput, QStringList{"kept"});
        QCOMPARE(dialogs->log().filter("open:").size(), 2);
    }

    // Each failure must give exactly one message that is not the success text, leave edInput
    // empty, and write no output.
    void failuresAreReportedNotPraised() {
        QTemporaryDir in, prog;
        // Unreadable input: no output file.
        dialogs->queueFile(in.filePath("missing.bin"));
        QStringList edInput;
        dspSendClick(0, prog.path(), edInput);
        QVERIFY(edInput.isEmpty());
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->messages()[0].startsWith("Cannot read"));
        QVERIFY(!QFile::exists(prog.filePath("fDspImage1.cpp")));

        // Output folder that does not exist: the write failure is shown.
        dialogs->clear();
        dialogs->queueFile(writeInput(in, "abc"));
        const QString noDir = prog.filePath("gone");
        // The output folder "gone" is never created, so the write fails after the input was read.
        dspSendClick(1, noDir, edInput);
        QVERIFY(edInput.isEmpty());
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->messages()[0].startsWith("Cannot write"));
        QVERIFY(!dialogs->messages().contains("Sucess export files"));
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
