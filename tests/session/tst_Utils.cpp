/*
 * Checks the session helpers that split space-separated sample rows and turn text into numbers.
 * CUtils::GetFieldVal and GetFieldCount set the rules for fields, and the RowFields block reader
 * and the StampReader time-stamp readers are compared against them on many rows. Further slots
 * check tenths rounding with its logged failures, lap-time text cleaning and path helpers. Every
 * `_data` slot feeds its rows to the slot of the same name through QFETCH. The random tests use
 * mt19937 with fixed seeds, so a failing row comes back on every run.
 */
#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "session/CUtils.h"
#include "session/RowFields.h"
#include "session/StampReader.h"
#include "support/TestMain.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <random>

namespace {
// Latin-1 maps each character up to U+00FF to exactly one byte, so a QString row in a table
// becomes the byte string that the helpers are given.
std::string Std(const QString& text) {
    return text.toLatin1().toStdString();
}
// The reverse of Std: each byte becomes one character, so QCOMPARE shows the bytes unchanged. The
// size is passed explicitly because a view into a row is not NUL-terminated.
QString Q(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
} // namespace

// Each private slot is run as one test. A slot named `x_data` supplies the rows that slot `x` runs
// on.
class TestUtils : public QObject {
    Q_OBJECT
private slots:
    // A field is the piece between single spaces, so n counts spaces. "1  2" splits into "1", "",
    // "2". Only an empty row gives no value at all; a field that does not exist gives a present
    // but empty view.
    void getFieldVal_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "100 200 300" << 0 << false << "100";
        QTest::newRow("middle") << "100 200 300" << 1 << false << "200";
        QTest::newRow("last") << "100 200 300" << 2 << false << "300";
        // One past the last piece is present but empty, not unset.
        QTest::newRow("beyond the last") << "100 200 300" << 3 << false << "";
        // A negative index is handled like one past the end: an empty view, not unset.
        QTest::newRow("negative") << "100 200 300" << -1 << false << "";
        // An empty row is unset for every n, which is what lets lap cutting tell it apart from a
        // missing field.
        QTest::newRow("empty row") << "" << 0 << true << "";
        QTest::newRow("empty row, any field") << "" << 5 << true << "";
        QTest::newRow("two spaces: empty piece") << "1  2" << 1 << false << "";
        QTest::newRow("two spaces: after them") << "1  2" << 2 << false << "2";
        QTest::newRow("leading space: empty piece 0") << " a" << 0 << false << "";
        QTest::newRow("leading space: piece 1") << " a" << 1 << false << "a";
        QTest::newRow("trailing space: empty last piece") << "a " << 1 << false << "";
        QTest::newRow("a single space") << " " << 1 << false << "";
        // Only the space byte separates fields, so a tab stays inside its field.
        QTest::newRow("tabs are no separator") << "1\t2 3" << 0 << false << "1\t2";
        // n = 6 is the seventh piece, the time stamp of a seven-field data row.
        QTest::newRow("time stamp of a data row")
            << "-12 87 10250 31.5 -4 17 120340" << 6 << false << "120340";
    }
    void getFieldVal() {
        QFETCH(QString, row);
        QFETCH(int, n);
        QFETCH(bool, unset);
        QFETCH(QString, expected);
        // Kept in a named local because the returned view points into it; a temporary would leave
        // the view dangling.
        const std::string bytes = Std(row);
        const auto value = CUtils::GetFieldVal(bytes, n);
        QCOMPARE(!value.has_value(), unset);
        if (value) {
            QCOMPARE(Q(*value), expected);
            // A view into the row itself, not a copy.
            QVERIFY(value->data() >= bytes.data() &&
                    value->data() + value->size() <= bytes.data() + bytes.size());
        }
    }

    // Rows are scanned several bytes at a time: spaces at every offset of a word, pieces longer
    // than a word, and bytes close to a space in value (NUL, "!", NBSP, Latin-1 letters).
    void getFieldValAgreesWithPlainSplit() {
        // Bytes other than the space that fill the pieces, so a reader that compares several bytes
        // at once must single out the space exactly.
        const std::string fillers[] = {std::string("\0", 1), "!", "\xa0", "\xe9", "\x1f", "x"};
        // Lengths on both sides of 8, 16 and 32 bytes put the spaces at every offset within a
        // word. 10 lengths for each of 3 pieces give 1000 rows.
        const std::size_t lengths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31};
        for (std::size_t first = 0; first < std::size(lengths); ++first)
            for (std::size_t second = 0; second < std::size(lengths); ++second)
                for (std::size_t third = 0; third < std::size(lengths); ++third) {
                    // The filler changes with the sum of the indices, so each filler meets many
                    // length combinations.
                    const std::string& filler = fillers[(first + second + third) % std::size(fillers)];
                    std::vector<std::string> pieces;
                    for (const std::size_t length : {lengths[first], lengths[second], lengths[third]}) {
                        std::string piece;
                        for (std::size_t i = 0; i < length; ++i)
                            piece += i % 3 ? filler : std::string(1, char('0' + i % 10));
                        pieces.push_back(piece);
                    }
                    // Exactly one space between the pieces, so fields 0 to 2 must equal the pieces
                    // byte for byte.
                    const std::string row = pieces[0] + " " + pieces[1] + " " + pieces[2];
                    for (int n = 0; n < 3; ++n)
                        QCOMPARE(CUtils::GetFieldVal(row, n).value(),
                                 std::string_view(pieces[std::size_t(n)]));
                    // Field 3 lies past the last piece: present, and empty.
                    QCOMPARE(CUtils::GetFieldVal(row, 3).value(), std::string_view());
                }
    }

    // The block-wise field reader of lap cutting cuts every row as GetFieldVal does: random rows of
    // 1 to 300 bytes (spaces at every offset of a 64-byte block, runs of spaces, leading and
    // trailing ones), followed by bytes that it may load but must not take (spaces among them).
    void rowFieldsAgreeWithGetFieldVal() {
        // A fixed seed makes the same 3000 rows every run.
        std::mt19937 random(11);
        // The space appears twice among 8 bytes, so about a quarter of the bytes are spaces and
        // runs of spaces are common.
        const char alphabet[] = {' ', ' ', '1', '7', 'a', '-', '.', '\xe9'};
        for (int k = 0; k < 3000; ++k) {
            // The first 300 rows walk the lengths 1 to 130 in order, so short rows are all
            // covered. The rest are random lengths from 1 to 300.
            const std::size_t length = k < 300 ? std::size_t(1 + k % 130) : std::size_t(1 + random() % 300);
            std::string buffer;
            // 64 bytes beyond the row end stay in the buffer. The view excludes them, so a reader
            // that loads a whole block must ignore whatever it sees past the length.
            for (std::size_t i = 0; i < length + 64; ++i)
                buffer += alphabet[random() % std::size(alphabet)];
            const std::string_view row(buffer.data(), length);
            // GetFieldCount returns the number of spaces: 2 for "a b c", and -1 for an empty row,
            // which cannot occur here because every row has at least one byte.
            const int spaces = CUtils::GetFieldCount(row);
            QCOMPARE(RowFields::CountSpaces(row), std::size_t(spaces));
            // From -1 to one past the last field, so negative, every real and a missing index are
            // all compared. Rows are never empty here, so value() always has a value.
            for (int n = -1; n <= spaces + 1; ++n) {
                const std::string_view expected = CUtils::GetFieldVal(row, n).value();
                QCOMPARE(RowFields::Field(row, n), expected);
                QCOMPARE(RowFields::LastOrField(row, n), expected);
            }
        }
    }

    // Both time-stamp readers of lap cutting (the portable one, and the AVX2 one where the processor
    // has it) read what GetFieldVal and ToInt32 read, stop at the first line without a time stamp
    // and leave the iterator on it, from any line on and in batches of any size.
    void stampReadersAgree() {
        // Fixed seed, so the rows and trials repeat exactly.
        std::mt19937 random(5);
        // Returns a number from low to high, both ends included.
        const auto between = [&](int low, int high) {
            return low + int(random() % unsigned(high - low + 1));
        };
        // Texts that ToInt32 may or may not accept; whatever it decides, the readers must decide
        // the same.
        const char* const stamps[] = {"0",          "7",  "1234567", "12345678", "123456789", "2147483647",
                                      "2147483648", "-5", "+5",      "2.5",      "3.5",       "1e3",
                                      "12x",        "",   "00012",   " 9",       "0x10"};
        std::vector<std::string> rows;
        for (int r = 0; r < 4000; ++r) {
            std::string row;
            // Up to nine leading fields of '1' bytes, each followed by a space. One field in four
            // is 0 to 90 bytes long, where 0 makes an empty field, so a time stamp can sit far
            // into the row.
            const int fields = between(0, 9);
            for (int f = 0; f < fields; ++f)
                row +=
                    std::string(std::size_t(between(0, 3) == 0 ? between(0, 90) : between(1, 6)), '1') + " ";
            // Four rows in five end in a plain number below 10^8; the rest end in one of the texts
            // above.
            row += between(0, 4) ? std::to_string(between(0, 99999999))
                                 : stamps[between(0, int(std::size(stamps)) - 1)];
            // About one row in 31 is empty; the expected loop below reads an empty row as the
            // stamp 0.
            rows.push_back(between(0, 30) ? row : std::string());
        }
        const TextLines lines = TextLines::FromList(rows);
        for (const StampReader::Reader reader :
             {StampReader::Portable(), StampReader::Wide(), StampReader::Best()}) {
            // An empty reader is skipped, as the inline comment says.
            if (!reader)
                continue; // no AVX2 here
            for (int trial = 0; trial < 300; ++trial) {
                const int field = between(0, 9);
                // Starting lines are random, so a batch can begin anywhere, including near the
                // end.
                std::size_t i = std::size_t(between(0, int(rows.size()) - 1));
                auto line = lines.IteratorAt(i);
                const std::size_t count = std::size_t(between(1, 700));
                std::vector<std::int32_t> got(count);
                // The count is clamped so that a batch never reaches past the last row.
                const std::size_t read = reader(line, std::min(count, rows.size() - i), field, got.data());
                std::size_t expected = 0;
                for (; expected < std::min(count, rows.size() - i); ++expected) {
                    const auto text = CUtils::GetFieldVal(rows[i + expected], field);
                    // An empty row has no value and counts as 0, the same rule that
                    // unsetAndEmptyAsNumbers checks.
                    const auto stamp =
                        text ? NumberConversion::ToInt32(*text) : std::optional<std::int32_t>(0);
                    // The first row whose field is not a number ends the batch, and the readers
                    // must stop at that same row.
                    if (!stamp)
                        break;
                    QCOMPARE(got[expected], *stamp);
                }
                QCOMPARE(read, expected);
                // The iterator moves forward by exactly the rows read, so it rests on the line
                // that ended the batch.
                QCOMPARE(line.Index(), i + read);
            }
        }
    }

    // Plain digits are read without a loop; whatever they read must be what ToInt32 reads, and
    // whatever is no plain run of up to eight digits is left to it.
    void readDigits_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        // Runs of one to eight digits are read, leading zeros included, and must give the same
        // value as ToInt32.
        for (const char* digits : {"0", "7", "42", "1000", "6376636", "12345678", "00000000", "09"})
            QTest::newRow(digits) << QByteArray(digits) << true;
        // Everything else is refused and left to ToInt32: nine digits, a sign, a point, an
        // exponent, spaces on either side, letters, and the ASCII bytes '/' and ':' just below '0'
        // and just above '9'.
        for (const char* other :
             {"", "123456789", "-5", "+5", "1.5", "1e3", " 7", "7 ", "12x", "x12", "/", ":", "1:2", "\xb9"})
            QTest::newRow(qPrintable(QStringLiteral("not: '%1'").arg(QLatin1String(other))))
                << QByteArray(other) << false;
    }
    void readDigits() {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        // The view ends before the padding, so the padded digits must not be counted. "7" is
        // padded to "799999999" and must still read as 7.
        const std::string padded = text.toStdString() + "99999999"; // readable bytes after the text
        const std::string_view view(padded.data(), std::size_t(text.size()));
        std::uint32_t value = 0;
        QCOMPARE(RowFields::ReadDigits(view, value), read);
        if (read)
            QCOMPARE(std::optional<std::int32_t>(std::int32_t(value)), NumberConversion::ToInt32(view));
    }

    // Lap cutting relies on the difference: an empty row reads as 0, a missing field is no number.
    void unsetAndEmptyAsNumbers() {
        const auto unset = CUtils::GetFieldVal("", 2);
        QVERIFY(!unset.has_value());
        // value_or("0") turns the unset result into 0, so 1000 - 0 stays 1000: an empty row acts
        // as stamp 0.
        QCOMPARE(1000 - NumberConversion::ToInt32(unset.value_or("0")).value(), 1000);
        const auto missing = CUtils::GetFieldVal("1 2", 5);
        QVERIFY(missing.has_value());
        // The field past the end is present but empty, and ToInt32 of an empty text gives no
        // number.
        QVERIFY(!NumberConversion::ToInt32(*missing).has_value());
    }

    // The count is the number of spaces, so "1  2" gives 2 and a lone space gives 1, while an
    // empty row gives -1.
    void getFieldCount_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("expected");
        QTest::newRow("three fields") << "a b c" << 2;
        QTest::newRow("empty row") << "" << -1;
        QTest::newRow("one field") << "a" << 0;
        QTest::newRow("two spaces") << "1  2" << 2;
        QTest::newRow("only a space") << " " << 1;
    }
    void getFieldCount() {
        QFETCH(QString, row);
        QFETCH(int, expected);
        QCOMPARE(CUtils::GetFieldCount(Std(row)), expected);
    }

    // Results are compared exactly: the value must be the double that the tenths text reads as.
    void roundDownAndUp_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("down 14.627") << false << 14.627 << 14.6;
        QTest::newRow("down 14.63") << false << 14.63 << 14.6;
        QTest::newRow("down 14.69") << false << 14.69 << 14.6;
        QTest::newRow("down 14.70 (14.65 written rounds up)") << false << 14.70 << 14.7;
        QTest::newRow("down 14.75") << false << 14.75 << 14.7;
        QTest::newRow("down 15.00") << false << 15.00 << 15.0;
        // Unlike 15.00, zero does not stay where it is: it goes down to -0.1.
        QTest::newRow("down 0.00 is -0.1") << false << 0.00 << -0.1;
        QTest::newRow("down 0.05 is 0") << false << 0.05 << 0.0;
        QTest::newRow("down 1.15") << false << 1.15 << 1.1;
        QTest::newRow("down 63.20") << false << 63.20 << 63.2;
        QTest::newRow("down 123456.70") << false << 123456.70 << 123456.7;
        // 1e20 has no tenths left to round, so it comes back unchanged.
        QTest::newRow("down 1e20") << false << 1e20 << 1e20;
        QTest::newRow("down negative") << false << -1.23 << -1.3;
        QTest::newRow("up 14.60") << true << 14.60 << 14.6;
        // The row name reads 14.61 as 14.65 written, which rounds up to 14.7, while 14.60 stays at
        // 14.6.
        QTest::newRow("up 14.61 (14.65 rounds up)") << true << 14.61 << 14.7;
        QTest::newRow("up 14.66") << true << 14.66 << 14.7;
        QTest::newRow("up 9.99") << true << 9.99 << 10.0;
        QTest::newRow("up 0.00") << true << 0.00 << 0.0;
    }
    void roundDownAndUp() {
        QFETCH(bool, up);
        QFETCH(double, x);
        QFETCH(double, expected);
        // Collects every MDebug message, so a successful rounding can be shown to log nothing.
        MDebug::Capture capture;
        const double result = up ? CUtils::RoundUp(x) : CUtils::RoundDown(x);
        // On failure the message shows the result with 17 significant digits, enough to tell apart
        // doubles that print alike.
        QVERIFY2(result == expected, qPrintable(QString::number(result, 'g', 17)));
        // -0.0 == 0.0, so the exact comparison above cannot catch a negative zero; the sign bit
        // check can.
        QVERIFY(!std::signbit(result) || result != 0); // no "-0" reaches a text
        QVERIFY(capture.Messages().empty());
    }

    void roundFailureReturnsInput_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("prefix");
        // NaN, both infinities and the lowest double have no tenths text that reads back as a
        // double, so each rounding returns its input.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const double lowest = std::numeric_limits<double>::lowest();
        // The prefix texts are compared exactly as written in these rows; FormatNumber of the
        // input follows them.
        QTest::newRow("down NaN") << false << nan << "CUtils::RoundUp- Returning initial value: ";
        QTest::newRow("down infinity") << false << inf << "CUtils::RoundUp- Returning initial value: ";
        QTest::newRow("down, no double for the text")
            << false << lowest << "CUtils::RoundUp- Returning initial value: ";
        QTest::newRow("up NaN") << true << nan << "CUtils::RoundUp-Error: Returning initial value: ";
        QTest::newRow("up minus infinity")
            << true << -inf << "CUtils::RoundUp-Error: Returning initial value: ";
    }
    void roundFailureReturnsInput() {
        QFETCH(bool, up);
        QFETCH(double, x);
        QFETCH(QString, prefix);
        MDebug::Capture capture;
        const double result = up ? CUtils::RoundUp(x) : CUtils::RoundDown(x);
        // NaN never equals itself, so it is checked with isnan.
        QVERIFY(std::isnan(x) ? std::isnan(result) : result == x);
        // Exactly one message, on the Error channel.
        QCOMPARE(capture.Messages().size(), std::size_t(1));
        QCOMPARE(Q(capture.Messages().front().text), prefix + Q(NumberConversion::FormatNumber(x)));
        QVERIFY(capture.Messages().front().channel == MDebug::Channel::Error);
    }

    // Two decimals, rounded half away from zero on the written digits and not on the double:
    // "1.005" gives "1.01" even though the nearest double lies below 1.005.
    void formatSingleDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rounds to two decimals") << "14.627"
                                                << "14.63";
        QTest::newRow("half away from zero on the written digits") << "14.625"
                                                                   << "14.63";
        QTest::newRow("1.005 is not 1.00") << "1.005"
                                           << "1.01";
        QTest::newRow("just below half") << "14.624999"
                                         << "14.62";
        QTest::newRow("trailing point dropped") << "14."
                                                << "14.00";
        QTest::newRow("no digit before the point") << ".5"
                                                   << "0.50";
        // Only the first point counts, so "1.2.3" reads as 1.23.
        QTest::newRow("second point dropped") << "1.2.3"
                                              << "1.23";
        // A text without digits, such as a lone point, gives an empty result and not "0.00".
        QTest::newRow("a lone point") << "."
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("zero") << "0"
                              << "0.00";
        // Rounding can carry into the whole part, and even add a digit: 99.999 gives 100.00.
        QTest::newRow("carry into the whole part") << "9.995"
                                                   << "10.00";
        QTest::newRow("carry into a new digit") << "99.999"
                                                << "100.00";
        QTest::newRow("leading zeros") << "007.1"
                                       << "7.10";
        QTest::newRow("long whole number") << "123456789012345678"
                                           << "123456789012345678.00";
        QTest::newRow("negative") << "-1.005"
                                  << "-1.01";
        // A negative value that rounds to zero is written without a minus.
        QTest::newRow("negative rounding to zero") << "-0.001"
                                                   << "0.00";
        QTest::newRow("not a number") << "abc"
                                      << "";
        QTest::newRow("digits and a letter") << "1a"
                                             << "";
        // Letters and exponents too large to hold are refused with an empty text.
        QTest::newRow("absurd exponent") << "1e999999"
                                         << "";
    }
    void formatSingleDecimal() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Q(CUtils::FormatSingleDecimal(Std(text))), expected);
    }

    // Digits and the characters of `keep` survive, matched in any letter case; everything else is
    // dropped, including inner spaces, commas, colons and tabs.
    void stripNonNumeric_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces around") << " 14.627 "
                                       << "."
                                       << "14.627";
        QTest::newRow("minutes colon") << "1:02.5"
                                       << "."
                                       << "102.5";
        QTest::newRow("comma dropped") << "14,6"
                                       << "."
                                       << "146";
        QTest::newRow("nothing kept") << "abc"
                                      << "."
                                      << "";
        QTest::newRow("blank") << "   "
                               << "."
                               << "";
        QTest::newRow("inner space dropped") << "1 4.6"
                                             << "."
                                             << "14.6";
        QTest::newRow("tab is not trimmed but dropped") << "\t7"
                                                        << "."
                                                        << "7";
        QTest::newRow("keep ignores case") << "12abC"
                                           << "c"
                                           << "12C";
        QTest::newRow("keep ignores case of Latin-1 letters")
            << QString::fromLatin1("1\xc9\xe9") << QString::fromLatin1("\xe9")
            << QString::fromLatin1("1\xc9\xe9");
        // An empty keep keeps only the digits, so the point goes too.
        QTest::newRow("nothing to keep besides digits") << "1.5"
                                                        << ""
                                                        << "15";
    }
    void stripNonNumeric() {
        QFETCH(QString, text);
        QFETCH(QString, keep);
        QFETCH(QString, expected);
        QCOMPARE(Q(CUtils::StripNonNumeric(Std(text), Std(keep))), expected);
    }

    // What a typed lap time becomes: the two steps together, as the lap times dialog applies them.
    void cleanedLapTime_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three decimals") << "14.627"
                                        << "14.63";
        QTest::newRow("letters in front") << "abc14.9"
                                          << "14.90";
        QTest::newRow("point first") << ".5"
                                     << "0.50";
        QTest::newRow("point last") << "5."
                                    << "5.00";
        QTest::newRow("two points") << "1.2.3"
                                    << "1.23";
        QTest::newRow("minus dropped") << "-5"
                                       << "5.00";
        QTest::newRow("comma dropped") << "1,5"
                                       << "15.00";
        QTest::newRow("zero accepted") << "0"
                                       << "0.00";
        QTest::newRow("no digits rejected") << "abc"
                                            << "";
        QTest::newRow("only points rejected") << ".."
                                              << "";
    }
    void cleanedLapTime() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(Q(CUtils::FormatSingleDecimal(CUtils::StripNonNumeric(Std(typed), "."))), expected);
    }

    // Only the first item decides: the list counts as empty when it has no items or its first text
    // is empty.
    void isEmptyArray_data() {
        QTest::addColumn<QByteArrayList>("list");
        QTest::addColumn<bool>("expected");
        QTest::newRow("never filled") << QByteArrayList{} << true;
        QTest::newRow("one empty text") << QByteArrayList{""} << true;
        QTest::newRow("only the first counts") << QByteArrayList{"", "14.60"} << true;
        QTest::newRow("filled") << QByteArrayList{"14.60"} << false;
        QTest::newRow("later empty") << QByteArrayList{"14.60", ""} << false;
    }
    void isEmptyArray() {
        QFETCH(QByteArrayList, list);
        QFETCH(bool, expected);
        std::vector<std::string> items;
        for (const auto& item : list)
            items.push_back(item.toStdString());
        QCOMPARE(CUtils::IsEmptyArray(items), expected);
    }

    // The name is the text after the last slash or backslash, whichever comes later. With no
    // separator the result is unset, and a path ending in a separator gives a present empty name.
    void getFileNameFromPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backslashes") << "C:\\Logs\\Run1.CDR" << false << "Run1.CDR";
        QTest::newRow("slashes") << "/home/racer/logs/Run1.CDR" << false << "Run1.CDR";
        QTest::newRow("the last of either") << "logs\\day 1/Run 2.CDR" << false << "Run 2.CDR";
        QTest::newRow("the last of either, backslash") << "logs/day 1\\Run 2.CDR" << false << "Run 2.CDR";
        QTest::newRow("ends with a separator") << "/logs/" << false << "";
        QTest::newRow("no separator") << "Run1.CDR" << true << "";
        QTest::newRow("empty") << "" << true << "";
    }
    void getFileNameFromPath() {
        QFETCH(QString, path);
        QFETCH(bool, unset);
        QFETCH(QString, expected);
        const auto name = CUtils::GetFileNameFromPath(Std(path));
        QCOMPARE(!name.has_value(), unset);
        QCOMPARE(Q(name.value_or("")), expected);
    }

    // A "/" is added at each end asked for, unless a slash or backslash is already there. An empty
    // path stays empty, and a lone separator already counts for both ends.
    void addPathSep_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<QString>("expected");
        QTest::newRow("settings file name") << "AppConfig.cfg" << true << false << "/AppConfig.cfg";
        QTest::newRow("both ends") << "logs" << true << true << "/logs/";
        QTest::newRow("end only") << "/home/racer" << false << true << "/home/racer/";
        QTest::newRow("already there") << "/logs/" << true << true << "/logs/";
        QTest::newRow("backslashes count as there") << "\\logs\\" << true << true << "\\logs\\";
        QTest::newRow("neither asked") << "logs" << false << false << "logs";
        QTest::newRow("empty stays empty") << "" << true << true << "";
        QTest::newRow("a lone separator") << "/" << true << true << "/";
    }
    void addPathSep() {
        QFETCH(QString, path);
        QFETCH(bool, atStart);
        QFETCH(bool, atEnd);
        QFETCH(QString, expected);
        QCOMPARE(Q(CUtils::AddPathSep(Std(path), atStart, atEnd)), expected);
    }
};

KORVANE_TEST_APPLESS_MAIN(TestUtils)
#include "tst_Utils.moc"
