// The scene map from the old 4312-byte record to the new 4612-byte one,
// checked offset by offset against a table of runs written out by hand.
#include "conversion/SceneConversion.h"

#include <QTest>
#include <array>
#include <vector>

using namespace conversion;

namespace {
using OldRecord = std::array<std::uint8_t, OLD_SCENE_RECORD_SIZE>;
using NewRecord = std::array<std::uint8_t, SCENE_RECORD_SIZE>;

// A run of new bytes [first, last]: copied from old[from...], or one value.
struct Run {
    int first;
    int last;
    int from;  // -1: value
    int value; // when from == -1
};

std::vector<Run> expectedRuns() {
    std::vector<Run> runs;
    runs.push_back({0, 30, 0, 0});
    for (int k = 0; k <= 32; ++k) {
        const int n = 31 + 108 * k;
        runs.push_back({n, n + 97, 31 + 100 * k, 0});
        runs.push_back({n + 98, n + 101, -1, 0x0C});
        runs.push_back({n + 102, n + 107, -1, 0x00});
    }
    runs.push_back({3595, 4564, 3331, 0});
    runs.push_back({4565, 4581, -1, 0x00});
    runs.push_back({4582, 4582, -1, 0x01});
    runs.push_back({4583, 4583, -1, 0x0C});
    runs.push_back({4584, 4584, -1, 0x01});
    runs.push_back({4585, 4585, -1, 0x01});
    runs.push_back({4586, 4610, -1, 0x00});
    runs.push_back({4611, 4611, -1, 0x40});
    return runs;
}

OldRecord pattern() {
    OldRecord o;
    for (int i = 0; i < OLD_SCENE_RECORD_SIZE; ++i)
        o[i] = static_cast<std::uint8_t>(i % 251);
    return o;
}
} // namespace

class TestSceneConversion : public QObject {
    Q_OBJECT
private slots:
    void runsCoverEveryNewByteOnce();
    void mapping_data();
    void mapping();
    void spotChecks();
};

void TestSceneConversion::runsCoverEveryNewByteOnce() {
    std::vector<int> hits(SCENE_RECORD_SIZE, 0);
    for (const Run& r : expectedRuns())
        for (int i = r.first; i <= r.last; ++i)
            ++hits[i];
    for (int i = 0; i < SCENE_RECORD_SIZE; ++i)
        QVERIFY2(hits[i] == 1, qPrintable(QString("offset %1").arg(i)));
}

void TestSceneConversion::mapping_data() {
    QTest::addColumn<int>("firstFill");   // -1: no first conversion
    QTest::addColumn<bool>("zeroRecord"); // the old record: all zero, or i mod 251
    // The new record held other bytes before: none of them may survive.
    QTest::newRow("distinct bytes over stale bytes") << 0xEE << false;
    QTest::newRow("all-zero record") << -1 << true;
    QTest::newRow("second conversion after a first") << 0x100 << true;
}

void TestSceneConversion::mapping() {
    QFETCH(int, firstFill);
    QFETCH(bool, zeroRecord);
    const OldRecord o = zeroRecord ? OldRecord{} : pattern();
    NewRecord n{};
    if (firstFill == 0x100)
        convertScene(pattern(), n); // an earlier record in the same place
    else if (firstFill >= 0)
        n.fill(static_cast<std::uint8_t>(firstFill));
    convertScene(o, n);
    for (const Run& r : expectedRuns()) {
        for (int i = r.first; i <= r.last; ++i) {
            const int want = r.from >= 0 ? o[r.from + (i - r.first)] : r.value;
            if (n[i] != want)
                QFAIL(qPrintable(QString("new byte %1 is %2, want %3").arg(i).arg(n[i]).arg(want)));
        }
    }
}

void TestSceneConversion::spotChecks() {
    // A few offsets in plain figures: the block seam, the length byte, the end.
    const OldRecord o = pattern();
    NewRecord n{};
    convertScene(o, n);
    QCOMPARE(n[3], o[3]);       // the old length byte stays
    QCOMPARE(n[128], o[128]);   // last copied byte of block 0
    QCOMPARE(n[129], 0x0C);     // old bytes 129 and 130 are lost
    QCOMPARE(n[139], o[131]);   // block 1 begins with old byte 131
    QCOMPARE(n[3487], o[3231]); // block 32
    QCOMPARE(n[3595], o[3331]); // the body
    QCOMPARE(n[4564], o[4300]);
    QCOMPARE(n[4611], 0x40);
}

QTEST_GUILESS_MAIN(TestSceneConversion)
#include "tst_sceneconversion.moc"
