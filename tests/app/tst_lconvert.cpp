// Hex text conversions, and ending processes by executable name against
// helper processes started under a name of their own.
#include "app/Lconvert.h"
#include "support/HangGuard.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <unistd.h>

namespace {
// A copy of this program started by a test plays another copy of one of the
// programs; its part is named in this variable.
const char* const roleVariable = "TOVARK_LCONVERT_ROLE";

// The copy started first: says it runs, then echoes one line and ends.
int idleCopy() {
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64] = {};
    if (!std::fgets(line, sizeof line, stdin)) return 2;
    std::printf("%s", line);
    return 0;
}

// The copy whose window closes: ends the way both programs end then.
int closingCopy(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    EndThisProcess();
}
} // namespace

class TestLconvert : public QObject {
    Q_OBJECT
private slots:
    void strToHexStr_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("hex");
        QTest::newRow("abc") << QByteArray("abc") << "61 62 63";
        QTest::newRow("one byte") << QByteArray("\x0F", 1) << "0F";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("high and zero") << QByteArray("\xFF\x00\xa5", 3) << "FF 00 A5";
    }
    void strToHexStr() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, hex);
        QCOMPARE(StrToHexStr(bytes), hex);
    }

    void hexStrToStr_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("pairs") << "61 62 63" << QByteArray("abc");
        QTest::newRow("lone digit") << "A" << QByteArray("\x0A", 1);
        QTest::newRow("odd tail") << "123" << QByteArray("\x12\x03", 2);
        QTest::newRow("0x prefix") << "0x41" << QByteArray("\x00\x41", 2);
        QTest::newRow("lower case") << "ff,0a" << QByteArray("\xFF\x0A", 2);
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("no digits") << "xyz -" << QByteArray();
        QTest::newRow("trailing non-hex") << "4142 !" << QByteArray("AB");
        QTest::newRow("digit last after gap") << "41 7" << QByteArray("\x41\x07", 2);
    }
    void hexStrToStr() {
        QFETCH(QString, hex);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HexStrToStr(hex), bytes);
    }

    void asciiUpperOnlyTouchesAToZ() {
        QCOMPARE(asciiUpper(QString::fromUtf8("ab_Z9é")), QString::fromUtf8("AB_Z9é"));
    }

    void endProcessStopsAtCaller() {
        QTemporaryDir dir;
        // Longer than the 15 characters of the kernel's short process name.
        const QString name = QStringLiteral("tovarkHelper_%1_Sleep").arg(::getpid());
        const QString exe = dir.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), exe));
        QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));

        std::vector<std::unique_ptr<QProcess>> helpers;
        for (int i = 0; i < 4; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(exe, {QStringLiteral("60")});
            QVERIFY(p->waitForStarted());
            helpers.push_back(std::move(p));
        }
        std::sort(helpers.begin(), helpers.end(),
                  [](const auto& a, const auto& b) { return a->processId() < b->processId(); });
        std::set<pid_t> ours;
        for (const auto& p : helpers)
            ours.insert(pid_t(p->processId()));

        QVERIFY(FindProcess(name));
        QVERIFY(FindProcess(name.toUpper())); // other letter case
        QVERIFY(!FindProcess(name.left(15)));

        // The third helper plays the caller: the two before it end, it
        // "exits", the fourth one survives.
        const pid_t caller = pid_t(helpers[2]->processId());
        std::vector<pid_t> ended;
        int exits = 0;
        ProcessOps ops;
        ops.selfPid = caller;
        ops.terminate = [&](pid_t pid) {
            ended.push_back(pid);
            if (ours.count(pid)) // never signal anything but our helpers
                terminateProcess(pid);
        };
        ops.exitSelf = [&] { ++exits; };
        EndProcess(name.toLower(), ops);

        QCOMPARE(ended, (std::vector<pid_t>{pid_t(helpers[0]->processId()),
                                            pid_t(helpers[1]->processId())}));
        QCOMPARE(exits, 1);
        QVERIFY(helpers[0]->waitForFinished(kHangGuardMs));
        QVERIFY(helpers[1]->waitForFinished(kHangGuardMs));
        QCOMPARE(helpers[2]->state(), QProcess::Running);
        QCOMPARE(helpers[3]->state(), QProcess::Running);

        for (int i : {2, 3}) {
            helpers[i]->kill();
            QVERIFY(helpers[i]->waitForFinished(kHangGuardMs));
        }
        QVERIFY(!FindProcess(name));
    }

    // Two copies of one program: the one whose window closes ends, the one
    // started before it (earlier in the process list) keeps running.
    void closingOneCopyLeavesTheOtherRunning() {
        QTemporaryDir dir;
        const QString name = QStringLiteral("tovarkCopy_%1_Closing").arg(::getpid());
        const QString exe = dir.filePath(name);
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), exe));
        QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));

        auto copy = [&](const char* role) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(roleVariable), QString::fromLatin1(role));
            p->setProcessEnvironment(env);
            p->start(exe, {});
            return p;
        };
        const auto first = copy("idle");
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(first->canReadLine(), "the first copy to say it runs",
                                  kHangGuardMs);
        QCOMPARE(first->readLine(), QByteArray("ready\n"));

        const auto closing = copy("close");
        QVERIFY(closing->waitForStarted());
        if (closing->processId() < first->processId()) QSKIP("process ids wrapped around");
        QVERIFY2(closing->waitForFinished(kHangGuardMs), "the closing copy to end");
        QCOMPARE(closing->exitStatus(), QProcess::NormalExit);
        QCOMPARE(closing->exitCode(), 0);

        // The first copy still answers, and ends on its own.
        first->write("still here\n");
        QVERIFY2(first->waitForFinished(kHangGuardMs), "the first copy to answer and end");
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QCOMPARE(first->readAll(), QByteArray("still here\n"));
    }

    void endProcessWalksInPidOrder() {
        // Other names are left alone; nothing after our own entry is touched.
        std::vector<ProcessEntry> list = {{10, "Tool"}, {20, "other"}, {30, "tool"}, {40, "TOOL"}};
        std::vector<pid_t> ended;
        bool exited = false;
        ProcessOps ops;
        ops.selfPid = 30;
        ops.snapshot = [&] { return list; };
        ops.terminate = [&](pid_t p) { ended.push_back(p); };
        ops.exitSelf = [&] { exited = true; };
        EndProcess("tOOl", ops);
        QCOMPARE(ended, std::vector<pid_t>{10});
        QVERIFY(exited);

        const std::vector<ProcessEntry> snap = processSnapshot();
        QVERIFY(std::is_sorted(snap.begin(), snap.end(),
                               [](const auto& a, const auto& b) { return a.pid < b.pid; }));
        QVERIFY(std::any_of(snap.begin(), snap.end(), [](const auto& e) {
            return e.pid == ::getpid() && e.exeName == QStringLiteral("app_tst_lconvert");
        }));
    }
};

int main(int argc, char** argv) {
    const QByteArray role = qgetenv(roleVariable);
    if (role == "idle") return idleCopy();
    if (role == "close") closingCopy(argc, argv);
    QCoreApplication app(argc, argv);
    TestLconvert test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lconvert.moc"
