// The drawing layer under the meters, curves and plots: pixel rules of lines,
// rectangles and text, the inverting pen, saturating pixel conversion and the
// number-to-text forms.
#include "controls/Canvas.h"
#include "controls/FloatFormat.h"
#include "controls/PixelMath.h"

#include <QtTest>
#include <climits>
#include <cmath>
#include <limits>

namespace {
// Format_RGB32 pixels read back with full alpha, so each colour carries 0xFF alpha to compare
// equal with pixel().
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb red = 0xFFFF0000;
constexpr QRgb blue = 0xFF0000FF;

// Returns a white RGB32 image, 16x16 unless sizes are given.
QImage blank(int w = 16, int h = 16) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(white);
    return img;
}

// Pixels of one row as a string: '#' pen (black), 'r' red, '.' white, '?' other.
QString row(const QImage& img, int y) {
    // Builds one character per x from left to right.
    QString s;
    for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        // Any colour other than these four becomes '?', so blended or inverted pixels show up as
        // mismatches in the expected strings.
        s += p == black ? '#' : p == red ? 'r' : p == white ? '.' : '?';
    }
    return s;
}

// Builds the same character mapping as row, read down one column from top to bottom.
QString column(const QImage& img, int x) {
    QString s;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb p = img.pixel(x, y);
        s += p == black ? '#' : p == red ? 'r' : p == white ? '.' : '?';
    }
    return s;
}

// Returns the smallest rectangle holding every pixel that differs from the background, or an empty
// QRect when none does.
QRect boundsNot(const QImage& img, QRgb background) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

class TestCanvas : public QObject {
    Q_OBJECT
private slots:
    // truncPx truncates toward zero and clamps to ±kPixelLimit. NaN clamps to the negative limit
    // and infinity to the positive one.
    void truncPxSaturates_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("positive fraction") << 139.999 << 139;
        // -1.5 gives -1 and -0.9 gives 0, which is truncation rather than floor.
        QTest::newRow("toward zero") << -1.5 << -1;
        QTest::newRow("small negative") << -0.9 << 0;
        // 16777215.9 truncates instead of saturating, so 16777215 lies within the limit.
        QTest::newRow("just below limit") << 16777215.9 << 16777215;
        QTest::newRow("huge") << 1e300 << kPixelLimit;
        QTest::newRow("huge negative") << -1e300 << -kPixelLimit;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << kPixelLimit;
        QTest::newRow("nan") << std::nan("") << -kPixelLimit;
    }
    void truncPxSaturates() {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(truncPx(value), expected);
    }

    // Precision is the count of significant digits. Digits is the minimum exponent width for the
    // general and exponent forms, and the decimal count for fixed, number and currency.
    void floatText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        const double pi = 3.14159265358979;
        // General: shortest form, no '+' in the exponent.
        QTest::newRow("g coordinate x") << 512.5 << int(sffGeneral) << 4 << 2 << "512.5";
        QTest::newRow("g coordinate y") << -12.5 << int(sffGeneral) << 3 << 8 << "-12.5";
        QTest::newRow("g zero") << 0.0 << int(sffGeneral) << 4 << 2 << "0";
        QTest::newRow("g negative zero") << -0.0 << int(sffGeneral) << 4 << 2 << "0";
        QTest::newRow("g big") << pi * 1e100 << int(sffGeneral) << 4 << 2 << "3.142E100";
        QTest::newRow("g tiny 4 exp digits")
            << pi * 1e-100 << int(sffGeneral) << 4 << 8 << "3.142E-0100";
        // pi·1e-5 at precision 4 still prints fixed as 0.00003142, while pi·1e-6 switches to
        // exponent form.
        QTest::newRow("g 1e-5 still fixed")
            << pi * 1e-5 << int(sffGeneral) << 4 << 0 << "0.00003142";
        QTest::newRow("g below 1e-5") << pi * 1e-6 << int(sffGeneral) << 4 << 2 << "3.142E-06";
        // 31415.9265 needs 5 integer digits, more than the precision of 4, so it goes to exponent
        // form as 3.142E04.
        QTest::newRow("g too many int digits")
            << 31415.9265 << int(sffGeneral) << 4 << 2 << "3.142E04";
        QTest::newRow("g rounds to int") << 3141.59 << int(sffGeneral) << 4 << 0 << "3142";
        // 99999 rounded to 4 digits carries to 100000. That becomes 1E05 with trailing zeros
        // dropped.
        QTest::newRow("g carry adds a digit") << 99999.0 << int(sffGeneral) << 4 << 2 << "1E05";
        // 0.125 to 2 significant digits gives 0.13: halves round away from zero.
        QTest::newRow("g half away from zero") << 0.125 << int(sffGeneral) << 2 << 0 << "0.13";
        QTest::newRow("g 15 digits")
            << 1.0 / 3.0 << int(sffGeneral) << 15 << 0 << "0.333333333333333";
        // A precision of 40 is capped at 15 significant digits, which gives the same text as
        // precision 15.
        QTest::newRow("g precision capped")
            << 1.0 / 3.0 << int(sffGeneral) << 40 << 0 << "0.333333333333333";
        // NaN and the infinities give fixed text whatever the format.
        QTest::newRow("nan") << std::nan("") << int(sffGeneral) << 4 << 2 << "NAN";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << int(sffFixed) << 4 << 2
                             << "INF";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << int(sffGeneral) << 4
                              << 2 << "-INF";
        // Exponent: fixed mantissa length, signed exponent.
        QTest::newRow("e") << 2.5 << int(sffExponent) << 4 << 2 << "2.500E+00";
        QTest::newRow("e negative") << -1.5e-7 << int(sffExponent) << 3 << 0 << "-1.50E-7";
        QTest::newRow("e zero") << 0.0 << int(sffExponent) << 3 << 2 << "0.00E+00";
        // Fixed: decimals padded; the precision rounds first.
        QTest::newRow("f") << 3.14159 << int(sffFixed) << 15 << 2 << "3.14";
        QTest::newRow("f precision binds") << 1.23456789 << int(sffFixed) << 4 << 6 << "1.235000";
        QTest::newRow("f half up") << 2.5 << int(sffFixed) << 15 << 0 << "3";
        // 0.004 gives 0.00 and 0.006 gives 0.01. -0.001 rounds to zero and prints without a sign.
        QTest::newRow("f rounds to zero") << 0.004 << int(sffFixed) << 15 << 2 << "0.00";
        QTest::newRow("f rounds to a unit") << 0.006 << int(sffFixed) << 15 << 2 << "0.01";
        QTest::newRow("f negative to zero") << -0.001 << int(sffFixed) << 15 << 2 << "0.00";
        // 12345.678 needs 5 integer digits above the precision of 4, so fixed falls back to
        // exponent form with an unpadded exponent: 1.235E4.
        QTest::newRow("f too long") << 12345.678 << int(sffFixed) << 4 << 2 << "1.235E4";
        // Number form adds thousands separators. -999.5 rounds away from zero to -1000, giving
        // "-1,000".
        QTest::newRow("n") << 1234567.891 << int(sffNumber) << 15 << 2 << "1,234,567.89";
        QTest::newRow("n carry") << -999.5 << int(sffNumber) << 15 << 0 << "-1,000";
        // Currency form puts $ in front and shows negatives in parentheses.
        QTest::newRow("c") << 1234.5 << int(sffCurrency) << 15 << 2 << "$1,234.50";
        QTest::newRow("c negative") << -2.0 << int(sffCurrency) << 15 << 2 << "($2.00)";
    }
    void floatText() {
        QFETCH(double, value);
        QFETCH(int, format);
        QFETCH(int, precision);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        // The int column is cast back to TStringFloatFormat for the call.
        QCOMPARE(floatToStrF(value, TStringFloatFormat(format), precision, digits), expected);
    }

    // Lines leave out their end point, in every direction.
    void linesExcludeEndPoint() {
        QImage img = blank();
        Canvas c(&img);
        c.moveTo(2, 5);
        c.lineTo(8, 5);
        // From (2,5) to (8,5), x 2..7 are set: 6 pixels. The pen then rests on the left-out end.
        QCOMPARE(row(img, 5), QString("..######........"));
        QCOMPARE(c.penPos(), QPoint(8, 5));
        c.lineTo(8, 1); // upward from the previous end: (8,5) is drawn now
        // Column 8 has rows 2..5 set: the start (8,5) is drawn and the end (8,1) is left out.
        QCOMPARE(column(img, 8), QString("..####.........."));
        c.moveTo(10, 10);
        c.lineTo(14, 14);
        QCOMPARE(img.pixel(10, 10), black);
        QCOMPARE(img.pixel(13, 13), black);
        // The diagonal sets (10,10) to (13,13) and leaves out (14,14).
        QCOMPARE(img.pixel(14, 14), white);
    }

    void rectangleCoversHalfOpenArea_data() {
        QTest::addColumn<QRect>("corners"); // (l, t) and (r, b) as given to the call
        // The rectangle covers x in [l, r) and y in [t, b). (2,2)-(6,5) gives columns 2..5 and
        // rows 2..4, with a black pen outline and red brush inside.
        QTest::newRow("ordered") << QRect(QPoint(2, 2), QPoint(6, 5));
        QTest::newRow("swapped") << QRect(QPoint(6, 5), QPoint(2, 2));
    }
    void rectangleCoversHalfOpenArea() {
        QFETCH(QRect, corners);
        QImage img = blank(8, 7);
        Canvas c(&img);
        c.setBrushColor(clRed);
        // The corners are passed as given; swapped corners must give the same area.
        c.rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
        QCOMPARE(row(img, 1), QString("........"));
        QCOMPARE(row(img, 2), QString("..####.."));
        QCOMPARE(row(img, 3), QString("..#rr#.."));
        QCOMPARE(row(img, 4), QString("..####.."));
        QCOMPARE(row(img, 5), QString("........"));
    }

    void clearPenClearBrushFillAndFrame() {
        QImage img = blank(8, 6);
        Canvas c(&img);
        c.setPenStyle(Canvas::PenStyle::Clear);
        c.setBrushColor(clRed);
        c.rectangle(1, 1, 5, 4); // a clear pen leaves a 1-pixel smaller fill
        // Instead of columns 1..4 and rows 1..3, the fill covers columns 1..3 and rows 1..2.
        QCOMPARE(row(img, 1), QString(".rrr...."));
        QCOMPARE(row(img, 2), QString(".rrr...."));
        QCOMPARE(row(img, 3), QString("........"));

        img.fill(white);
        c.setBrushColor(clBlack);
        // frameRect draws a one-pixel border of [1,5) by [1,4) in the brush colour, with no fill
        // and no pen.
        c.frameRect(1, 1, 5, 4);
        QCOMPARE(row(img, 1), QString(".####..."));
        QCOMPARE(row(img, 2), QString(".#..#..."));
        QCOMPARE(row(img, 3), QString(".####..."));
        c.setBrushColor(clRed);
        // fillRect fills [6,8) by [0,2) in the brush colour and leaves the earlier frame alone.
        c.fillRect(6, 0, 8, 2);
        QCOMPARE(row(img, 0), QString("......rr"));
        QCOMPARE(row(img, 2), QString(".#..#..."));

        img.fill(white);
        c.setPenStyle(Canvas::PenStyle::Solid);
        c.setBrushStyle(Canvas::BrushStyle::Clear);
        c.rectangle(0, 0, 4, 3);
        c.fillRect(5, 0, 8, 3); // a clear brush fills nothing
        // With a clear brush, only the outline appears at x 0 and 3, and fillRect leaves x 5..7
        // white.
        QCOMPARE(row(img, 1), QString("#..#...."));
    }

    // Dots are 3 on, 3 off; the gaps take the brush colour while it is solid.
    void dottedPen() {
        QImage img = blank(14, 2);
        Canvas c(&img);
        c.setPenStyle(Canvas::PenStyle::Dot);
        c.setBrushColor(clRed);
        c.moveTo(0, 0);
        c.lineTo(13, 0);
        // x 0..12 are drawn and 13 is left out. The 3-on, 3-off cycle restarts a dash at x 12.
        QCOMPARE(row(img, 0), QString("###rrr###rrr#."));
        c.setBrushStyle(Canvas::BrushStyle::Clear);
        c.moveTo(0, 1);
        c.lineTo(13, 1);
        // With a clear brush, the gaps keep the background white.
        QCOMPARE(row(img, 1), QString("###...###...#."));
    }

    // The inverting pen: the same dotted rectangle twice gives the picture back.
    void notModeRestores() {
        QImage img = blank(24, 20);
        Canvas c(&img);
        c.setBrushColor(clBlue);
        // The top ten rows are blue and a red diagonal crosses both halves, so the inverting pen
        // meets several colours.
        c.fillRect(0, 0, 24, 10);
        c.setPenColor(clRed);
        c.moveTo(0, 4);
        c.lineTo(24, 16);
        const QImage before = img.copy();

        c.setBrushStyle(Canvas::BrushStyle::Clear);
        c.setPenColor(clBlack);
        c.setPenStyle(Canvas::PenStyle::Dot);
        // In Not mode the destination is inverted, so the black pen colour does not decide the
        // result.
        c.setPenMode(Canvas::PenMode::Not);
        c.rectangle(3, 2, 20, 15);
        QCOMPARE(img.pixel(3, 2), 0xFFFFFF00u); // blue inverted
        // The interior is untouched because the brush is clear.
        QCOMPARE(img.pixel(10, 8), before.pixel(10, 8));
        QVERIFY(img != before);
        // A second pass inverts the same pixels back. This only holds if no pixel, corners
        // included, is touched twice in one pass.
        c.rectangle(3, 2, 20, 15);
        QCOMPARE(img, before);

        // A one-row rectangle inverts each pixel once too.
        c.setPenStyle(Canvas::PenStyle::Solid);
        // Rows [18,19) make a single row, so the top and bottom edges coincide. Black at (5,18)
        // shows white was inverted exactly once.
        c.rectangle(2, 18, 9, 19);
        QCOMPARE(img.pixel(5, 18), black);
        c.rectangle(2, 18, 9, 19);
        QCOMPARE(img, before);
    }

    void wideLineAndFarCoordinates() {
        QImage img = blank(16, 16);
        Canvas c(&img);
        c.setPenWidth(3);
        c.moveTo(2, 6);
        c.lineTo(10, 6);
        // A width of 3 centred on y 6 covers rows 5..7.
        QCOMPARE(column(img, 6), QString(".....###........"));
        // Far-away end points are clipped, not stepped through.
        img.fill(white);
        c.setPenWidth(1);
        // Both ends are at ±kPixelLimit; the line is clipped to the image rather than walked pixel
        // by pixel.
        c.moveTo(-kPixelLimit, -kPixelLimit);
        c.lineTo(kPixelLimit, kPixelLimit);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(img.pixel(i, i), black);
        // (3,4) lies off the diagonal and must stay white.
        QCOMPARE(img.pixel(3, 4), white);
        // End points at the int limits: the step count exceeds int.
        img.fill(white);
        // From INT_MIN to INT_MAX the span is about 2^32, beyond int, yet the diagonal is still
        // drawn exactly.
        c.moveTo(INT_MIN, INT_MIN);
        c.lineTo(INT_MAX, INT_MAX);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(img.pixel(i, i), black);
        QCOMPARE(img.pixel(3, 4), white);
        img.fill(white);
        c.moveTo(5, 9);
        c.lineTo(truncPx(1e300), 9);
        // truncPx(1e300) is kPixelLimit, so the line from x 5 fills to the right edge.
        QCOMPARE(row(img, 9), QString(".....###########"));
        c.setPenWidth(3);
        c.moveTo(-kPixelLimit, 2);
        c.lineTo(kPixelLimit, 2);
        // A width of 3 at y 2 covers rows 1..3, so row 1 is fully set.
        QCOMPARE(row(img, 1), QString("################"));
    }

    // A 1-pixel line whose end lies far outside keeps the pixels of the
    // whole line: the same as the line drawn on to twice the offset along the
    // same direction (its first half steps identically), and the same as a
    // plain step-by-step reference that walks every pixel of it.
    void farLineKeepsItsPixels_data() {
        // Offsets in the thousands put the end far outside the 64x48 image; the last row also
        // starts far outside.
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("shallow right") << QPoint(3, 40) << QPoint(9001, -2345);
        QTest::newRow("steep down") << QPoint(60, 2) << QPoint(-1234, 8999);
        QTest::newRow("steep up") << QPoint(10, 47) << QPoint(1777, -6003);
        QTest::newRow("shallow left") << QPoint(63, 7) << QPoint(-12000, 4321);
        QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(5000, 5000);
        QTest::newRow("nearly flat") << QPoint(1, 20) << QPoint(10007, 13);
        QTest::newRow("from far outside") << QPoint(-4500, -3000) << QPoint(9100, 6100);
    }
    void farLineKeepsItsPixels() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, offset);
        // Each call draws on a fresh white 64x48 image from the fixed start.
        const auto draw = [&](QPoint to) {
            QImage img = blank(64, 48);
            Canvas c(&img);
            c.moveTo(from.x(), from.y());
            c.lineTo(to.x(), to.y());
            return img;
        };
        const QImage once = draw(from + offset);
        QCOMPARE(once, draw(from + 2 * offset));

        // Reference: the classic integer stepping over every pixel, end left out.
        QImage ref = blank(64, 48);
        // The reference is the integer error-term line walk in 64 bits, with dy kept negative so
        // that err starts at dx + dy.
        const qint64 dx = std::abs(qint64(offset.x())), dy = -std::abs(qint64(offset.y()));
        const int sx = offset.x() > 0 ? 1 : -1, sy = offset.y() > 0 ? 1 : -1;
        qint64 err = dx + dy, x = from.x(), y = from.y();
        const QPoint to = from + offset;
        // The walk stops on reaching the end without setting it, like Canvas, and only pixels
        // inside the image are set.
        while (x != to.x() || y != to.y()) {
            if (ref.rect().contains(int(x), int(y))) ref.setPixel(int(x), int(y), black);
            const qint64 e2 = 2 * err;
            // e2 >= dy steps x and e2 <= dx steps y; both hold on a diagonal step.
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        QVERIFY(ref != blank(64, 48)); // every case crosses the image
        QCOMPARE(once, ref);
    }

    // Text is placed by the top-left corner of its cell; a solid brush fills
    // exactly the cell, a clear one leaves the background.
    void textCell() {
        QImage img = blank(120, 40);
        Canvas c(&img);
        const QString text = QStringLiteral("Ag 1KHz");
        // Width and height are measured without drawing. An empty string has the same height, so
        // the cell height does not depend on the glyphs.
        const int tw = c.textWidth(text), th = c.textHeight(text);
        QVERIFY(tw > 10 && th > 5);
        QCOMPARE(c.textHeight(QString()), th);
        c.setBrushColor(clRed);
        c.textOut(7, 5, text);
        // A solid brush paints exactly the cell at (7,5) with size tw by th.
        QCOMPARE(boundsNot(img, white), QRect(7, 5, tw, th));
        // After textOut, the pen sits at the right end of the cell on the same y.
        QCOMPARE(c.penPos(), QPoint(7 + tw, 5));

        img.fill(white);
        c.setBrushStyle(Canvas::BrushStyle::Clear);
        c.setFontColor(clBlue);
        c.textOut(7, 5, text);
        // With a clear brush only glyph ink differs from white, and it must stay inside the cell.
        const QRect ink = boundsNot(img, white);
        QVERIFY(!ink.isEmpty());
        QVERIFY(QRect(7, 5, tw, th).contains(ink));
        QVERIFY(ink.top() > 5); // the ascent leaves room above capitals
    }

    void stretchDrawWithoutSmoothing() {
        QImage src(2, 2, QImage::Format_RGB32);
        src.setPixel(0, 0, red);
        src.setPixel(1, 0, blue);
        src.setPixel(0, 1, blue);
        src.setPixel(1, 1, black);
        QImage img = blank(10, 10);
        Canvas c(&img);
        // Nearest-neighbour stretching from 2x2 to 10x10 gives each source pixel a 5x5 block. x
        // and y 0..4 map to source 0 and 5..9 to source 1, so (4,4) is red, (5,4) blue and (2,9)
        // blue.
        c.stretchDraw(img.rect(), src);
        QCOMPARE(img.pixel(0, 0), red);
        QCOMPARE(img.pixel(4, 4), red);
        QCOMPARE(img.pixel(5, 4), blue);
        QCOMPARE(img.pixel(9, 9), black);
        QCOMPARE(img.pixel(2, 9), blue);
    }

    // A canvas without an image or with an empty one draws nothing and
    // still measures text.
    void emptyImageIsSafe() {
        QImage none;
        // A canvas over a null QImage accepts every drawing call.
        Canvas c(&none);
        c.moveTo(0, 0);
        c.lineTo(100, 100);
        c.rectangle(0, 0, 10, 10);
        c.ellipse(0, 0, 10, 10);
        c.fillRect(0, 0, 10, 10);
        c.textOut(0, 0, QStringLiteral("x"));
        QVERIFY(c.textWidth(QStringLiteral("x")) > 0);
        // The image stays null: nothing was allocated or drawn.
        QVERIFY(none.isNull());
    }
};

// QTEST_MAIN creates the GUI application object used here for font-based text measuring.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
