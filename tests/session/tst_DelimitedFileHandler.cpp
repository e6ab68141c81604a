/*
 * Tests CDelimitedFileHandler and the TextLines table it fills. LoadFile splits a file at CR LF
 * pairs only, and the expected line lists here come from that rule. A failed load shows one
 * critical box and leaves the earlier lines in place. GetRecordFromFile reads one 1-based record
 * straight from disk and throws FileAccessError without showing a box. The large-file and
 * line-table cases build their input from seeded generators, so each run gives the same bytes, and
 * check the result against a plain CR LF split of those bytes.
 */
#include "diagnostics/UserMessages.h"
#include "session/CDelimitedFileHandler.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <cstring>
#include <random>

using TestSupport::ScratchFolder;
using TestSupport::TestData;
using TestSupport::WriteBytes;

namespace {

// Copies every byte, embedded NULs included, because the length comes from size() and not from a
// terminator.
std::string Bytes(const QByteArray& bytes) {
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Turns the handler's string_view lines into owning byte arrays so that QCOMPARE can compare them
// with a row's expected list.
QByteArrayList ToList(const TextLines& lines) {
    QByteArrayList result;
    for (std::size_t i = 0; i < lines.size(); ++i)
        result << QByteArray(lines[i].data(), qsizetype(lines[i].size()));
    return result;
}

// Returned by value; every test that uses it splits fields on a single space.
CDelimitedFileHandler SpaceDelimited() {
    CDelimitedFileHandler handler;
    handler.Delimiter(" ");
    return handler;
}

} // namespace

class TestDelimitedFileHandler : public QObject {
    Q_OBJECT
private slots:
    // A fixture name, or the bytes of a file written for the row.
    void loadFile_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArrayList>("expected");
        // Three CR LF pairs give four lines: the text after the last pair counts as a final empty
        // line.
        QTest::newRow("three lines and a last empty one")
            << "crlf_lines.txt" << QByteArray() << QByteArrayList{"P", "X", "A B", ""};
        QTest::newRow("LF only is one line")
            << "lf_only_lines.txt" << QByteArray() << QByteArrayList{"P\nX\nA B\n"};
        QTest::newRow("empty file, no lines") << "empty.txt" << QByteArray() << QByteArrayList{};
        QTest::newRow("bare CR stays inside its line")
            << "bare_cr_inside_line.txt" << QByteArray() << QByteArrayList{"A\rB", "C"};
        QTest::newRow("no line end after the last line")
            << "" << QByteArray("P\r\nX") << QByteArrayList{"P", "X"};
        QTest::newRow("only a line end") << "" << QByteArray("\r\n") << QByteArrayList{"", ""};
        // The first CR is not followed by LF and stays as line content. The LF after the pair has
        // no CR before it and makes up the whole second line.
        QTest::newRow("CR before CR LF, LF after it")
            << "" << QByteArray("\r\r\n\n") << QByteArrayList{"\r", "\n"};
        QTest::newRow("empty lines in between")
            << "" << QByteArray("a\r\n\r\nb") << QByteArrayList{"a", "", "b"};
        // The explicit lengths 9 and 7 keep the NUL byte, which would otherwise end the literal.
        // High bytes come back unchanged, with no text decoding.
        QTest::newRow("bytes kept as they are") << "" << QByteArray("\xe9t\xe9 \x00x\xff\r\n", 9)
                                                << QByteArrayList{QByteArray("\xe9t\xe9 \x00x\xff", 7), ""};
    }
    void loadFile() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArrayList, expected);
        ScratchFolder folder;
        std::filesystem::path path = TestData(fixture.toStdString());
        if (fixture.isEmpty()) {
            path = folder.File("lines.txt");
            WriteBytes(path, Bytes(bytes));
        }
        // The recorder collects any message boxes raised while it is in scope, so a successful
        // load can be checked to have shown none.
        UserMessages::Recorder boxes;
        auto handler = SpaceDelimited();
        QVERIFY(handler.LoadFile(path));
        QCOMPARE(ToList(handler.Lines()), expected);
        QVERIFY(boxes.Boxes().empty());
    }

    void loadFileFailureShowsBoxAndKeepsLines_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing.CDR" << false << "No such file or directory";
        QTest::newRow("a folder") << "folder.CDR" << true << "Is a directory";
    }
    void loadFileFailureShowsBoxAndKeepsLines() {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(QString, reason);
        ScratchFolder folder;
        const auto path = folder.File(name.toStdString());
        if (isFolder)
            std::filesystem::create_directory(path);
        auto handler = SpaceDelimited();
        // A good load comes first so the test can show that the failed load below does not clear
        // or replace these lines.
        QVERIFY(handler.LoadFile(TestData("crlf_lines.txt")));

        UserMessages::Recorder boxes;
        QVERIFY(!handler.LoadFile(path));
        QCOMPARE(boxes.Boxes().size(), std::size_t(1));
        const auto& box = boxes.Boxes().front();
        QVERIFY(box.icon == MessageIcon::Critical);
        QCOMPARE(box.title, std::string("Korvane"));
        // Box text is the fixed heading, the full path, a blank line, then the reason text given
        // for the row.
        QCOMPARE(box.text, "Error Opening File:\n" + path.string() + "\n\n" + reason.toStdString());
        QCOMPARE(ToList(handler.Lines()), (QByteArrayList{"P", "X", "A B", ""}));
    }

    void failureBeforeAnyLoadLeavesNoLines() {
        ScratchFolder folder;
        UserMessages::Recorder boxes;
        CDelimitedFileHandler handler;
        // Nothing was ever loaded, so the failed load leaves the table empty.
        QVERIFY(!handler.LoadFile(folder.File("missing.CDR")));
        QVERIFY(handler.Lines().empty());
    }

    // A caller's copy of Lines lives on unchanged when the handler loads another file.
    void linesTakenOutliveTheNextLoad() {
        auto handler = SpaceDelimited();
        QVERIFY(handler.LoadFile(TestData("crlf_lines.txt")));
        // Copying into a separate TextLines is what the test checks survives; a reference to
        // Lines() would show the new file.
        const TextLines taken = handler.Lines();
        QVERIFY(handler.LoadFile(TestData("lf_only_lines.txt")));
        QCOMPARE(ToList(taken), (QByteArrayList{"P", "X", "A B", ""}));
        // The LF-only fixture has no CR LF, so it loads as one line.
        QCOMPARE(handler.Lines().size(), std::size_t(1));
    }

    // Big enough for the line count estimate to scale up, and with CR LF pairs split across the
    // 64 KB blocks that GetRecordFromFile reads.
    void largeFileAndRecordsAcrossBlocks() {
        ScratchFolder folder;
        const auto path = folder.File("large.CDR");
        std::string content;
        std::vector<std::string> lines;
        // Builds about 3 MB of numbered lines so the file spans many 64 KB blocks. Lines padded
        // with CR, on even i, put bare CRs right before the CR LF terminator.
        for (int i = 0; content.size() < 3 * 1024 * 1024; ++i) {
            // Lines of 1..64 bytes put CR LF pairs on every offset of a block.
            std::string line = std::to_string(i) + " " + std::string(std::size_t(i % 63), i % 2 ? 'x' : '\r');
            lines.push_back(line);
            content += line + "\r\n";
        }
        WriteBytes(path, content);
        auto handler = SpaceDelimited();
        QVERIFY(handler.LoadFile(path));
        // The extra line is the empty one after the final CR LF.
        QCOMPARE(handler.Lines().size(), lines.size() + 1);
        for (std::size_t i = 0; i < lines.size(); ++i)
            QCOMPARE(handler.Lines()[i], std::string_view(lines[i]));

        // Every line that straddles or touches a block boundary, read back one by one.
        std::size_t offset = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t end = offset + lines[i].size() + 2;
            // Checks a line when its bytes, its CR LF and one byte more do not all fall in the
            // same 64 KB block. For example, offset 65530 with a 4-byte line gives end 65536;
            // 65530/65536 is 0 and 65537/65536 is 1, so that line is read back.
            if (offset / 65536 != (end + 1) / 65536)
                QCOMPARE(handler.GetRecordFromFile(path, int(i + 1)), lines[i]);
            offset = end;
        }
    }

    // A large file is read in two parts at once, split on a 2 MB boundary. Whatever lies across
    // the boundary (a CR LF pair, a long line) and a "[" line in the second part come out as from
    // a plain split of the same bytes.
    void largeFileReadInTwoParts_data() {
        QTest::addColumn<bool>("longLines");
        QTest::newRow("CR LF across every 2 MB boundary") << false;
        QTest::newRow("a long line across every 2 MB boundary") << true;
    }
    void largeFileReadInTwoParts() {
        QFETCH(bool, longLines);
        // 2 MB, which is 2097152 bytes.
        constexpr std::size_t Boundary = std::size_t(2) << 20;
        std::mt19937 random(5);
        std::string bytes;
        bool bracket = false;
        // Grows the data past ten boundaries, so every boundary is crossed by one shaped line.
        while (bytes.size() < 10 * Boundary + 12345) {
            // The next multiple of Boundary above the current size, i.e. the boundary this line
            // could cross.
            const std::size_t next = (bytes.size() / Boundary + 1) * Boundary;
            std::string line = std::to_string(random() % 100000) + " " + std::to_string(random() % 1000);
            // Within 600 bytes of the boundary, the line is resized to end one byte before it. Its
            // CR is then the last byte before the boundary and its LF the first after. In the
            // long-line case the line runs 300 bytes past the boundary instead.
            if (bytes.size() + 600 > next) {
                // This line ends right at the boundary, or runs 300 bytes on across it.
                line.resize(next - bytes.size() - 1 + (longLines ? 300 : 0), 'x');
            } else if (!bracket && bytes.size() > 15 * Boundary / 2) {
                line = "  [Korvane]"; // in the file's last third
                bracket = true;
            }
            bytes += line + "\r\n";
        }
        ScratchFolder folder;
        const auto path = folder.File("large two parts.CDR");
        WriteBytes(path, bytes);
        auto handler = SpaceDelimited();
        QVERIFY(handler.LoadFile(path));
        const TextLines expected = TextLines::SplitAtCrLf(bytes);
        const TextLines& got = handler.Lines();
        QCOMPARE(got.Bytes(), expected.Bytes());
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got.FirstBracketLine(), expected.FirstBracketLine());
        // Makes sure the bracket line was actually written; FirstBracketLine reports the data size
        // when there is none.
        QVERIFY(expected.FirstBracketLine() < bytes.size());
        auto wanted = expected.begin();
        std::size_t i = 0;
        // Walks the whole table and fails on the first difference, so the failure shows which line
        // differs.
        for (const std::string_view line : got) {
            if (line != *wanted)
                QFAIL(qPrintable(QString("line %1 differs").arg(i)));
            ++wanted;
            ++i;
        }
    }

    // The line table keeps a byte per line, a start per 64 lines and long lines apart. Every way of
    // reaching a line (by index, stepping forward and back, from any start, in slices) must give
    // the text a plain split gives, also when the bytes arrive in pieces that cut CR LF pairs and
    // blank-led lines apart.
    void linesFoundEveryWay_data() {
        QTest::addColumn<QString>("shape");
        QTest::newRow("mixed lengths and line ends") << "mixed";
        QTest::newRow("long lines only") << "long";
        QTest::newRow("empty lines only") << "empty";
        QTest::newRow("no CR LF at all") << "none";
    }
    void linesFoundEveryWay() {
        QFETCH(QString, shape);
        std::mt19937 random(3);
        const auto between = [&](std::size_t low, std::size_t high) {
            // Inclusive range: between(0, 4) returns one of 0, 1, 2, 3 or 4.
            return low + random() % (high - low + 1);
        };
        std::string bytes;
        while (bytes.size() < 400 * 1024) {
            std::size_t length = 0;
            if (shape == QLatin1String("mixed")) {
                // Length bands on both sides of the sizes the table treats specially (one byte per
                // line, long lines apart), picked at random per line.
                const std::size_t ranges[][2] = {{0, 3}, {20, 40}, {60, 70}, {250, 260}, {400, 700}};
                const auto& range = ranges[between(0, 4)];
                length = between(range[0], range[1]);
            } else if (shape == QLatin1String("long")) {
                length = between(253, 2000);
            }
            std::string line;
            // About one line in 201 starts with up to three blanks and a bracket tag, so there are
            // bracket lines to find.
            if (between(0, 200) == 0)
                line = std::string(between(0, 3), ' ') + "[S" + std::to_string(bytes.size()) + "]";
            while (line.size() < length)
                line += "0123456789 abc\t"[between(0, 15)];
            bytes += line;
            // The "none" shape ends lines with a bare LF or a bare CR only, so the whole input is
            // one CR LF line.
            if (shape == QLatin1String("none"))
                bytes += "\n\r"[between(0, 1)];
            else if (shape == QLatin1String("mixed") && between(0, 30) == 0)
                bytes += between(0, 1) ? "\n" : "\r";
            else
                bytes += "\r\n";
        }

        // A plain split, and the first line (every LF ends one) whose first byte after blanks is "[".
        std::vector<std::string> expected;
        // Each CR LF ends a piece; the text after the last pair, possibly empty, is the final
        // piece.
        for (std::size_t start = 0, at;; start = at + 2) {
            at = bytes.find("\r\n", start);
            expected.push_back(bytes.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos)
                break;
        }
        std::size_t bracket = bytes.size();
        // Here lines end at every LF, not at CR LF; the loop steps to the byte after each LF.
        for (std::size_t start = 0; start < bytes.size(); start = bytes.find('\n', start) + 1) {
            const std::size_t first = bytes.find_first_not_of(" \t", start);
            // The "[" must come before that line's LF: when find returns npos the line runs to the
            // end and still qualifies.
            if (first != std::string::npos && bytes[first] == '[' && bytes.find('\n', start) > first) {
                bracket = start;
                break;
            }
            if (bytes.find('\n', start) == std::string::npos)
                break;
        }

        // The builder's buffer is sized up front. Pieces of 1..5000 bytes are copied in at
        // Filled() and committed with Append, so CR LF pairs and bracket lines get cut between
        // pieces.
        TextLines::Builder builder(bytes.size());
        while (builder.Filled() < bytes.size()) {
            const std::size_t piece = std::min(between(1, 5000), bytes.size() - builder.Filled());
            std::memcpy(builder.Data() + builder.Filled(), bytes.data() + builder.Filled(), piece);
            builder.Append(piece);
        }
        // Mismatches are collected and the first is reported: a comparison macro per line is slow.
        std::string mismatch;
        // Records only the first mismatch, cut to 40 characters per side, and the test asserts
        // once per table at the end.
        const auto check = [&mismatch](std::string_view got, std::string_view wanted, const char* how,
                                       std::size_t i) {
            if (mismatch.empty() && got != wanted)
                mismatch = std::string(how) + " " + std::to_string(i) + ": '" +
                           std::string(got.substr(0, 40)) + "' instead of '" +
                           std::string(wanted.substr(0, 40)) + "'";
        };
        // The same bytes split in two parts, the second filled first (as its thread may run ahead)
        // and joined: cut between CR and LF, right after a CR LF, before and inside the first "["
        // line and at random.
        const auto splitInTwo = [&](std::size_t origin) {
            TextLines::Builder head(bytes.size());
            // The tail uses the same offsets as the full data, starting at origin, so its copy
            // loop indexes bytes by tail.Filled() directly.
            TextLines::Builder::Tail tail = head.TailFrom(origin);
            while (tail.Filled() < bytes.size()) {
                const std::size_t piece = std::min(between(1, 5000), bytes.size() - tail.Filled());
                std::memcpy(tail.Data() + tail.Filled(), bytes.data() + tail.Filled(), piece);
                tail.Append(piece);
            }
            while (head.Filled() < origin) {
                const std::size_t piece = std::min(between(1, 5000), origin - head.Filled());
                std::memcpy(head.Data() + head.Filled(), bytes.data() + head.Filled(), piece);
                head.Append(piece);
            }
            // Joining after both parts are full must give the same table a single builder would
            // give.
            head.Join(std::move(tail));
            return head.Finish();
        };
        // A CR from the first third on; cutting at cr + 1 puts the cut between a CR and the LF
        // after it, when the CR is part of a pair.
        const std::size_t cr = bytes.find('\r', bytes.size() / 3);
        const std::size_t crLf = bytes.find("\r\n", bytes.size() / 2);
        // Seven tables of the same bytes: single builder, plain split, and splits between CR and
        // LF, right after a CR LF, halfway to the first bracket line, one byte into it, and at
        // random. Fallback cuts 1 and 2 apply when no CR or CR LF is found.
        for (const TextLines& lines :
             {builder.Finish(), TextLines::SplitAtCrLf(bytes),
              splitInTwo(cr == std::string::npos ? 1 : cr + 1),
              splitInTwo(crLf == std::string::npos ? 2 : crLf + 2), splitInTwo(bracket / 2),
              splitInTwo(std::min(bracket + 1, bytes.size())), splitInTwo(between(0, bytes.size()))}) {
            QCOMPARE(lines.size(), expected.size());
            // FirstBracketLine gives the byte offset of the line start, or the data size when no
            // line qualifies.
            QCOMPARE(lines.FirstBracketLine(), bracket);
            QCOMPARE(lines.Bytes(), std::string_view(bytes));
            for (std::size_t i = 0; i < expected.size(); ++i)
                check(lines[i], expected[i], "by index", i);
            std::size_t forward = 0;
            for (const std::string_view line : lines) {
                check(line, expected[forward], "forward", forward);
                ++forward;
            }
            std::size_t back = expected.size();
            // Iterates from end() down to begin() to check that stepping back decodes the same
            // lines as stepping forward.
            for (auto it = lines.end(); it != lines.begin();) {
                --it;
                --back;
                check(*it, expected[back], "backward", back);
            }
            for (int k = 0; k < 200; ++k) {
                const std::size_t begin = between(0, expected.size());
                const std::size_t end = std::min(expected.size(), begin + between(0, 300));
                const std::size_t leading = between(0, 2);
                // Slices lines begin..end and puts `leading` empty lines before them, so its size
                // is end - begin + leading.
                const TextLines slice = lines.Slice(begin, end, leading);
                QCOMPARE(slice.size(), end - begin + leading);
                std::size_t index = 0;
                for (const std::string_view line : slice) {
                    check(line,
                          index < leading ? std::string_view()
                                          : std::string_view(expected[begin + index - leading]),
                          "slice", index);
                    ++index;
                }
                if (slice.empty())
                    continue;
                // Jumps straight to a random position with IteratorAt and then steps back one
                // line, covering starts other than begin().
                const std::size_t from = between(0, slice.size() - 1);
                auto it = slice.IteratorAt(from);
                check(*it, slice[from], "from", from);
                if (from > 0)
                    check(*--it, slice[from - 1], "back from", from);
            }
            QVERIFY2(mismatch.empty(), mismatch.c_str());
        }
    }

    void getRecordFromFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("n");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray three("P\r\nX\r\nA B\r\n");
        QTest::newRow("first") << three << 1 << QByteArray("P");
        QTest::newRow("third") << three << 3 << QByteArray("A B");
        // Record 4 is the empty line after the last CR LF, so it is empty although it exists.
        QTest::newRow("the empty last line") << three << 4 << QByteArray();
        QTest::newRow("beyond the end") << three << 5 << QByteArray();
        QTest::newRow("far beyond the end") << three << 30000 << QByteArray();
        // Record numbers below 1, like those past the end, give an empty string and no error.
        QTest::newRow("zero") << three << 0 << QByteArray();
        QTest::newRow("negative") << three << -1 << QByteArray();
        QTest::newRow("last line without line end") << QByteArray("P\r\nlast") << 2 << QByteArray("last");
        QTest::newRow("bare CR inside") << QByteArray("A\rB\r\nC") << 1 << QByteArray("A\rB");
        QTest::newRow("after a bare CR line") << QByteArray("A\rB\r\nC") << 2 << QByteArray("C");
        QTest::newRow("CR at the very end") << QByteArray("A\r") << 1 << QByteArray("A\r");
        // Without CR LF, the whole file is record 1, LF bytes included.
        QTest::newRow("LF only is one line") << QByteArray("P\nX\n") << 1 << QByteArray("P\nX\n");
        QTest::newRow("LF only, no second line") << QByteArray("P\nX\n") << 2 << QByteArray();
        QTest::newRow("empty file") << QByteArray() << 1 << QByteArray();
    }
    void getRecordFromFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, n);
        QFETCH(QByteArray, expected);
        ScratchFolder folder;
        const auto path = folder.File("records.CDR");
        WriteBytes(path, Bytes(bytes));
        auto handler = SpaceDelimited();
        QCOMPARE(handler.GetRecordFromFile(path, n), Bytes(expected));
    }

    void getRecordFromFileFailure_data() {
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("missing file") << false;
        QTest::newRow("a folder") << true;
    }
    void getRecordFromFileFailure() {
        QFETCH(bool, isFolder);
        ScratchFolder folder;
        const auto path = folder.File("Run1.CDR");
        if (isFolder)
            std::filesystem::create_directory(path);
        UserMessages::Recorder boxes;
        auto handler = SpaceDelimited();
        try {
            handler.GetRecordFromFile(path, 1);
            QFAIL("no error raised");
        } catch (const FileAccessError& error) {
            // The error carries number 53 and the handler name as its source, and no box is shown
            // (checked below).
            QCOMPARE(error.Number(), 53);
            QCOMPARE(error.Source(), std::string("CDelimitedFileHandler"));
            QCOMPARE(std::string(error.what()), "Cannot open " + path.string());
        }
        QVERIFY(boxes.Boxes().empty());
    }

    // CountFields is one more than the number of delimiters. pos(text, k) is the 1-based position
    // of the k-th delimiter, or 0 when there is no such delimiter or k is 0 or less.
    void countFieldsAndPos_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pos1");
        QTest::addColumn<int>("pos2");
        QTest::addColumn<int>("pos3");
        QTest::newRow("empty") << "" << 1 << 0 << 0 << 0;
        QTest::newRow("single spaces") << "a b c" << 3 << 2 << 4 << 0;
        // Adjacent spaces each count: "a  b" has delimiters at positions 2 and 3, so three fields.
        QTest::newRow("two spaces in a row") << "a  b" << 3 << 2 << 3 << 0;
        QTest::newRow("only a space") << " " << 2 << 1 << 0 << 0;
        QTest::newRow("no delimiter") << "abc" << 1 << 0 << 0 << 0;
        QTest::newRow("trailing space") << "ab " << 2 << 3 << 0 << 0;
    }
    void countFieldsAndPos() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(int, pos1);
        QFETCH(int, pos2);
        QFETCH(int, pos3);
        const std::string bytes = text.toStdString();
        const auto handler = SpaceDelimited();
        QCOMPARE(handler.CountFields(bytes), count);
        QCOMPARE(handler.pos(bytes, 1), pos1);
        QCOMPARE(handler.pos(bytes, 2), pos2);
        QCOMPARE(handler.pos(bytes, 3), pos3);
        QCOMPARE(handler.pos(bytes, 0), 0);
        QCOMPARE(handler.pos(bytes, -1), 0);
    }

    void getField_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << " "
                               << "12 34 56" << 1 << "12";
        QTest::newRow("middle") << " "
                                << "12 34 56" << 2 << "34";
        QTest::newRow("last") << " "
                              << "12 34 56" << 3 << "56";
        QTest::newRow("beyond the last") << " "
                                         << "12 34 56" << 4 << "";
        QTest::newRow("far beyond") << " "
                                    << "12 34 56" << 32767 << "";
        QTest::newRow("zero") << " "
                              << "12 34 56" << 0 << "";
        QTest::newRow("negative") << " "
                                  << "12 34 56" << -2 << "";
        // Two spaces in a row enclose an empty field 2, and "56" moves to field 3.
        QTest::newRow("empty between two spaces") << " "
                                                  << "12  56" << 2 << "";
        QTest::newRow("after two spaces") << " "
                                          << "12  56" << 3 << "56";
        QTest::newRow("whole text without delimiter") << " "
                                                      << "abc" << 1 << "abc";
        QTest::newRow("leading delimiter") << " "
                                           << " x" << 1 << "";
        QTest::newRow("after leading delimiter") << " "
                                                 << " x" << 2 << "x";
        QTest::newRow("trailing delimiter") << " "
                                            << "x " << 2 << "";
        QTest::newRow("empty text") << " "
                                    << "" << 1 << "";
        // Fields keep their blanks; only the delimiter, here a comma, splits them.
        QTest::newRow("not trimmed") << ","
                                     << " a , b c " << 2 << " b c ";
        // With an empty delimiter the whole text is field 1, and every later field is empty.
        QTest::newRow("no delimiter set") << ""
                                          << "a b" << 1 << "a b";
        QTest::newRow("no delimiter set, second") << ""
                                                  << "a b" << 2 << "";
    }
    void getField() {
        QFETCH(QString, delimiter);
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        CDelimitedFileHandler handler;
        handler.Delimiter(delimiter.toStdString());
        QCOMPARE(QString::fromStdString(handler.GetField(text.toStdString(), n)), expected);
    }
};

KORVANE_TEST_APPLESS_MAIN(TestDelimitedFileHandler)
#include "tst_DelimitedFileHandler.moc"
