// Cells of the CSV files made for spreadsheets: text that a spreadsheet would run as a formula is
// written as text, numbers stay numbers, and every cell still reads back as one cell.
#include "common/CsvText.h"
#include "support/TestMain.h"

#include <QtTest>

class TestCsvText : public QObject {
    Q_OBJECT
private slots:
    // A cell that needs guarding gets a leading apostrophe and is quoted, with any quotes inside
    // doubled.
    void cells_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("cell");
        QTest::newRow("plain text") << QByteArray("RPM") << QByteArray("RPM");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("a number") << QByteArray("12.5") << QByteArray("12.5");
        // Text that reads as a finite number is left alone, even when it begins with a minus or
        // plus sign.
        QTest::newRow("a negative number") << QByteArray("-2.5") << QByteArray("-2.5");
        QTest::newRow("a signed number") << QByteArray("+3") << QByteArray("+3");
        QTest::newRow("an exponent") << QByteArray("-1.5e-3") << QByteArray("-1.5e-3");
        QTest::newRow("a formula") << QByteArray("=1+2") << QByteArray("\"'=1+2\"");
        QTest::newRow("a link with quotes") << QByteArray("=HYPERLINK(\"http://x\",\"y\")")
                                            << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
        QTest::newRow("plus text") << QByteArray("+cmd") << QByteArray("\"'+cmd\"");
        // This starts with a minus sign but is not a number as a whole, so it is guarded.
        QTest::newRow("minus text") << QByteArray("-2+3") << QByteArray("\"'-2+3\"");
        QTest::newRow("a lone minus") << QByteArray("-") << QByteArray("\"'-\"");
        QTest::newRow("two signs") << QByteArray("--2") << QByteArray("\"'--2\"");
        // Infinity, and a value too large to hold, are not finite numbers, so they are guarded.
        QTest::newRow("minus infinity") << QByteArray("-inf") << QByteArray("\"'-inf\"");
        QTest::newRow("minus, too large") << QByteArray("-1e999") << QByteArray("\"'-1e999\"");
        QTest::newRow("at") << QByteArray("@SUM(A1)") << QByteArray("\"'@SUM(A1)\"");
        // A leading tab or carriage return is also guarded.
        QTest::newRow("tab") << QByteArray("\t=1") << QByteArray("\"'\t=1\"");
        QTest::newRow("carriage return") << QByteArray("\r=1") << QByteArray("\"'\r=1\"");
        // Only the first character decides whether a cell is guarded.
        QTest::newRow("formula further in") << QByteArray("Lap =1") << QByteArray("Lap =1");
        // Commas, quotes and line ends force quoting but get no apostrophe.
        QTest::newRow("a comma") << QByteArray("a,b") << QByteArray("\"a,b\"");
        QTest::newRow("a quote") << QByteArray("5\" wheel") << QByteArray("\"5\"\" wheel\"");
        QTest::newRow("a line end") << QByteArray("a\nb") << QByteArray("\"a\nb\"");
        // Bytes after the first character are copied unchanged, including multi-byte UTF-8.
        QTest::newRow("UTF-8") << QByteArray("=Dr\xc3\xbc") << QByteArray("\"'=Dr\xc3\xbc\"");
    }
    void cells() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, cell);
        // The cells are compared as QByteArray so that the bytes match exactly.
        QCOMPARE(QByteArray::fromStdString(CsvText::Cell(text.toStdString())), cell);
    }
};

KORVANE_TEST_GUILESS_MAIN(TestCsvText)
#include "tst_CsvText.moc"
