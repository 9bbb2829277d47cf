/*
 * Tests the picture helpers used for contact photos. They cover the 80×80 thumbnail cell and the
 * rect it gives the picture, bevel frames, fitting a picture into an area, mapping an extension to
 * a stored picture type, and decoding stored bytes by that type. The thumbnail test compares
 * ThumbnailPictureRect with the pixels MakePhotoThumbnail paints. A raised frame surrounds the
 * cell, a sunken frame sits one pixel round the picture, and red pixels may appear only inside the
 * rect.
 */
#include "client/contacts/PhotoImage.h"
#include "tests/support/PictureBytes.h"

#include <QTest>

using namespace client;

namespace {

// Background of the cell; these three colours are compared exactly against painted pixels.
const QRgb Cell = qRgb(224, 223, 227);
const QRgb White = qRgb(255, 255, 255);
const QRgb Grey = qRgb(128, 128, 128);

// A loose match, so scaled or JPEG-decoded red still counts, while frame and background colours
// never do.
bool reddish(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

} // namespace

class TestPhotoImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cell of a picture: raised frame round the cell, the picture inside a sunken frame one pixel round it.
    void thumbnail_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("inside"); // left, top, width, height; right and bottom edges excluded
        // A 1×1 picture gets the same rect as a 50×50 one, so small pictures are scaled up. For
        // extreme ratios, as in the last two rows, one side may be 0 and no red is expected.
        QTest::newRow("landscape 300x100") << QSize(300, 100) << QRect(8, 29, 63, 21);
        QTest::newRow("portrait 100x300") << QSize(100, 300) << QRect(29, 8, 21, 63);
        QTest::newRow("square 50x50") << QSize(50, 50) << QRect(8, 8, 64, 63);
        QTest::newRow("tiny 1x1") << QSize(1, 1) << QRect(8, 8, 64, 63);
        QTest::newRow("large 4000x3000") << QSize(4000, 3000) << QRect(8, 16, 63, 48);
        QTest::newRow("tall 30x2000") << QSize(30, 2000) << QRect(40, 8, 0, 63);
        QTest::newRow("flat 2000x30") << QSize(2000, 30) << QRect(8, 40, 63, 0);
    }
    void thumbnail() {
        QFETCH(QSize, picture);
        QFETCH(QRect, inside);
        QCOMPARE(ThumbnailPictureRect(picture), inside);
        // Filled with pure red so that every picture pixel is reddish and no frame or background
        // pixel is.
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QImage cell = MakePhotoThumbnail(image);
        QCOMPARE(cell.size(), QSize(80, 80));
        QCOMPARE(cell.format(), QImage::Format_RGB32);
        // Raised frame of the cell: white top and left, grey bottom and right.
        QCOMPARE(cell.pixel(0, 0), White);
        QCOMPARE(cell.pixel(79, 0), White);
        QCOMPARE(cell.pixel(0, 40), White);
        QCOMPARE(cell.pixel(0, 79), Grey);
        QCOMPARE(cell.pixel(40, 79), Grey);
        QCOMPARE(cell.pixel(79, 79), Grey);
        QCOMPARE(cell.pixel(79, 40), Grey);
        QCOMPARE(cell.pixel(3, 3), Cell);
        // Sunken frame: grey top and left, white bottom and right, round the picture.
        const int l = inside.left() - 1;
        const int t = inside.top() - 1;
        const int r = inside.left() + inside.width();
        const int b = inside.top() + inside.height();
        QCOMPARE(cell.pixel(l, t), Grey);
        QCOMPARE(cell.pixel(r, t), Grey);
        QCOMPARE(cell.pixel(l, b), White);
        QCOMPARE(cell.pixel(r, b), White);
        // One pixel further out is already cell background, so the sunken frame is a single pixel
        // wide.
        QCOMPARE(cell.pixel(l - 1, t), Cell);
        QCOMPARE(cell.pixel(r + 1, b), Cell);
        // Every reddish pixel must lie inside the rect, and the count must equal its area, so the
        // picture fills the rect exactly.
        int red = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (reddish(cell.pixel(x, y))) {
                    QVERIFY2(inside.contains(x, y), qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
                    ++red;
                }
            }
        }
        QCOMPARE(red, inside.width() * inside.height());
    }

    void frameKinds() {
        QImage canvas(10, 10, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        // The right and bottom edges sit at x+w and y+h, so 4 by 3 from 2,2 covers columns 2 to 6
        // and rows 2 to 5. Kind 2 draws grey top and left with white bottom and right, like the
        // sunken frame.
        DrawBevelFrame(canvas, 2, 2, 4, 3, 2);
        // Every edge pixel once, the corner of each line's end left to the next line.
        const char* expected[] = {"..........", "..........", "..GGGGG...", "..G...W...", "..G...W...",
                                  "..WWWWW...", "..........", "..........", "..........", ".........."};
        for (int y = 0; y < 10; ++y) {
            QString row;
            for (int x = 0; x < 10; ++x) {
                const QRgb c = canvas.pixel(x, y);
                row += c == White ? QLatin1Char('W') : c == Grey ? QLatin1Char('G') : QLatin1Char('.');
            }
            QCOMPARE(row, QString::fromLatin1(expected[y]));
        }
        // Kind 1 swaps the colours: the top-left corner turns white and the bottom-right corner
        // (6,5) turns grey.
        DrawBevelFrame(canvas, 2, 2, 4, 3, 1);
        QCOMPARE(canvas.pixel(2, 2), White);
        QCOMPARE(canvas.pixel(6, 5), Grey);
        // A 5×5 frame from 8,8 runs past the 10×10 canvas; only the part on the canvas is drawn.
        DrawBevelFrame(canvas, 8, 8, 5, 5, 1); // partly outside: clipped, no crash
        QCOMPARE(canvas.pixel(9, 8), White);
    }

    // Even 7,7, where a square picture's sunken frame would start, stays background, so a null
    // picture gets neither a picture nor a sunken frame.
    void nullPictureGivesFrameOnly() {
        const QImage cell = MakePhotoThumbnail(QImage());
        QCOMPARE(cell.size(), QSize(80, 80));
        QCOMPARE(cell.pixel(0, 0), White);
        QCOMPARE(cell.pixel(40, 40), Cell);
        QCOMPARE(cell.pixel(7, 7), Cell);
    }

    // Own size and centred when it fits, else into the square of the area's shorter side.
    void fit_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("smaller") << QSize(100, 50) << QSize(200, 150) << QRect(50, 50, 100, 50);
        QTest::newRow("exact") << QSize(200, 150) << QSize(200, 150) << QRect(0, 0, 200, 150);
        // 300×100 is larger than 200×150, so it goes into the 150×150 square: 150×50, centred at
        // (200-150)/2=25 and (150-50)/2=50.
        QTest::newRow("wide landscape") << QSize(300, 100) << QSize(200, 150) << QRect(25, 50, 150, 50);
        QTest::newRow("portrait") << QSize(100, 300) << QSize(200, 150) << QRect(75, 0, 50, 150);
        QTest::newRow("square") << QSize(400, 400) << QSize(200, 150) << QRect(25, 0, 150, 150);
        // The shorter side is 150, so 400×300 becomes 150×112 (112.5 cut down) and sits at
        // y=(300-112)/2=94.
        QTest::newRow("tall area") << QSize(400, 300) << QSize(150, 300) << QRect(0, 94, 150, 112);
        // One pixel too wide is enough to shrink into the square: 201×10 becomes 150×7 at
        // y=(150-7)/2=71.
        QTest::newRow("one row too wide") << QSize(201, 10) << QSize(200, 150) << QRect(25, 71, 150, 7);
        QTest::newRow("no pixels") << QSize(0, 0) << QSize(200, 150) << QRect();
        QTest::newRow("no area") << QSize(10, 10) << QSize(0, 0) << QRect(0, 0, 0, 0);
    }
    void fit() {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QRect, expected);
        QCOMPARE(FitPictureRect(picture, area), expected);
    }

    // The extension is matched with its dot and without regard to case. Types 1, 2 and 3 are the
    // values DecodePicture takes below, and anything else maps to 0.
    void picTypes_data() {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("type");
        QTest::newRow("bmp") << ".bmp" << 1;
        QTest::newRow("jpg") << ".jpg" << 2;
        QTest::newRow("JPEG") << ".JPEG" << 2;
        QTest::newRow("gif") << ".Gif" << 3;
        QTest::newRow("png") << ".png" << 0;
        QTest::newRow("none") << "" << 0;
    }
    void picTypes() {
        QFETCH(QString, ext);
        QFETCH(int, type);
        QCOMPARE(PicTypeOfExt(ext), type);
    }

    // Each stored type decodes with its own format only.
    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("picType");
        QTest::addColumn<QSize>("size"); // invalid: not decoded
        QTest::newRow("bmp") << picturebytes::encoded(30, 20, Qt::red, "BMP") << 1 << QSize(30, 20);
        QTest::newRow("jpeg") << picturebytes::encoded(30, 20, Qt::red, "JPEG") << 2 << QSize(30, 20);
        QTest::newRow("gif") << picturebytes::gif(48, 24) << 3 << QSize(48, 24);
        // A type number outside the known ones, 9 here, is read as a bitmap.
        QTest::newRow("unknown type read as bitmap") << picturebytes::encoded(5, 6, Qt::red, "BMP") << 9 << QSize(5, 6);
        // Bytes in another format are refused under the wrong type, even when they are a valid
        // picture.
        QTest::newRow("png as jpeg") << picturebytes::encoded(30, 20, Qt::red, "PNG") << 2 << QSize();
        QTest::newRow("jpeg as gif") << picturebytes::encoded(30, 20, Qt::red, "JPEG") << 3 << QSize();
        QTest::newRow("gif as bitmap") << picturebytes::gif(8, 8) << 1 << QSize();
        QTest::newRow("garbage") << QByteArray("not a picture") << 2 << QSize();
        QTest::newRow("empty") << QByteArray() << 1 << QSize();
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, picType);
        QFETCH(QSize, size);
        QString error;
        // error is filled only when decoding fails, as the two branches below check.
        const QImage image = DecodePicture(bytes, picType, &error);
        if (!size.isValid()) {
            QVERIFY(image.isNull());
            // The decoder's reason, for the box that says the photo cannot be shown.
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY(error.isEmpty());
        QCOMPARE(image.size(), size);
        QVERIFY(reddish(image.pixel(1, 1)));
    }

    void gifHalves() {
        // The error pointer can be left out. Exact colours are compared at opposite corners, so
        // the GIF's two halves must decode to their colours unchanged.
        const QImage image = DecodePicture(picturebytes::gif(48, 24), 3);
        QCOMPARE(image.pixel(0, 0), qRgb(220, 40, 40));
        QCOMPARE(image.pixel(47, 23), qRgb(40, 40, 220));
    }
};

QTEST_MAIN(TestPhotoImage)
#include "TestPhotoImage.moc"
