/*
 * Randomised tests of ProfileFile. A seeded FileGenerator builds profile files around a
 * "[Korvane]" section and records, per lower-case key, the values its first section holds. The
 * first test makes random writes and removals, then diffs the file's lines and rereads every key
 * against that model. The second test checks that ProfileScanner finds the same place whether it
 * scans the whole file or looks near the end first.
 */
#include "settings/ProfileFile.h"
#include "settings/ProfileTestHelpers.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <map>
#include <random>
#include <vector>

using namespace ProfileTest;
using TestSupport::ReadBytes;
using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Lines with their endings, so that a comparison sees every byte.
std::vector<std::string> SplitLines(std::string_view text) {
    // Each piece keeps its '\n', and an unterminated tail is kept as it is, so "a\r\nb" gives
    // {"a\r\n", "b"}. Empty text gives no lines.
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// CR LF is tested before LF so that "\r\n" is not reported as "\n". An unterminated last line has
// no ending.
std::string_view Ending(std::string_view line) {
    if (line.ends_with("\r\n"))
        return "\r\n";
    if (line.ends_with('\n'))
        return "\n";
    return "";
}

// Only spaces and tabs are trimmed, not '\r', so callers strip the ending first.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return QByteArray(QBytes(a)).compare(QBytes(b), Qt::CaseInsensitive) == 0;
}

// The key name of a "Key=Value" line, if the line is one.
std::optional<std::string_view> KeyOfLine(std::string_view line) {
    // The ending goes first, or a '\r' would survive the trim. The key is the blank-trimmed text
    // before the first '='. For example, "  LapTimes = 1 \r\n" gives "LapTimes". Comments, section
    // headers and lines without '=' give nothing.
    line.remove_suffix(Ending(line).size());
    const std::string_view trimmed = TrimBlanks(line);
    const std::size_t equals = line.find('=');
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[' ||
        equals == std::string_view::npos)
        return std::nullopt;
    return TrimBlanks(line.substr(0, equals));
}

// Random profile files around a "[Korvane]" section, in the shapes real settings and session files
// take: sample lines before the section, comments, blank lines, lines without "=", other sections
// holding the same key names, a duplicate section, LF and CR LF endings, an unterminated last line.
class FileGenerator {
public:
    // The same seed always yields the same file and the same later picks, so a failing seed can be
    // rerun.
    explicit FileGenerator(unsigned seed) : random_(seed) {}

    static constexpr std::string_view Keys[] = {"LapTimes", "LapsStartRow", "Extra"};

    struct Result {
        std::string bytes;
        bool sectionPresent = false;
        // lower-case key -> values of its lines in the first section; the first one counts
        std::map<std::string, std::vector<std::string>> values;
    };

    // The parts come in a fixed order: noise lines, an optional section, an optional duplicate
    // section, an optional "[Graph]" section, then an optional unterminated end. Every Pick,
    // including the one inside Line, advances the shared stream.
    Result Make() {
        Result result;
        std::string& out = result.bytes;
        // Pick(0, 6) has seven outcomes, so the default case (6) adds two sample lines.
        for (int n = Pick(0, 6); n > 0; --n) {
            switch (Pick(0, 6)) {
            case 0:
                Line(out, SampleLine());
                break;
            case 1:
                Line(out, Pick(0, 1) ? "" : "   ");
                break;
            case 2:
                Line(out, ";LapTimes=commented");
                break;
            case 3:
                // A key before any section, which must not count for "[Korvane]".
                Line(out, "LapTimes=outside any section");
                break;
            case 4:
                // Another section that holds a key of the same name.
                Line(out, "[Other]");
                Line(out, "LapsStartRow=7");
                break;
            case 5:
                Line(out, "Driver=Tester");
                break;
            default:
                Line(out, SampleLine());
                Line(out, SampleLine());
            }
        }
        // Without a section, values stays empty and every key reads as absent.
        result.sectionPresent = Pick(0, 1) == 1;
        if (result.sectionPresent) {
            // All three spellings count as the section, because the test's model records their key
            // lines.
            static constexpr std::string_view Headers[] = {"[Korvane]", "[korvane]",
                                                           "  [ KORVANE ] ; lap settings"};
            Line(out, Headers[Pick(0, 2)]);
            for (int n = Pick(0, 6); n > 0; --n) {
                switch (Pick(0, 5)) {
                case 0:
                case 1: {
                    // Two in six picks add a key line, in the compact or the spaced form. Values
                    // are pushed in file order, so front() is the first occurrence, which is the
                    // one that counts.
                    const std::string_view key = Keys[Pick(0, 2)];
                    const std::string value = Value();
                    std::string spelt = Respell(key);
                    Line(out, Pick(0, 1) ? spelt + "=" + value : "  " + spelt + " = " + value + " ");
                    result.values[Lower(key)].push_back(value);
                    break;
                }
                case 2:
                    Line(out, ";LapsStartRow=commented");
                    break;
                case 3:
                    // A key name without '=', which must not count as a key.
                    Line(out, "LapTimes");
                    break;
                case 4:
                    Line(out, Pick(0, 1) ? "" : " \t");
                    break;
                default:
                    Line(out, "Unrelated=1");
                }
            }
            // One time in three, a duplicate section follows; its LapTimes is not recorded, since
            // only the first section counts.
            if (Pick(0, 2) == 0) {
                Line(out, "[KORVANE]");
                Line(out, "LapTimes=duplicate section");
            }
        }
        if (Pick(0, 2) == 0) {
            Line(out, "[Graph]");
            Line(out, "LapTimes=graph");
        }
        // One time in four, the final ending is dropped. If that leaves nothing, or a blank last
        // line, "last" is appended so the file ends in a non-empty unterminated line. For example,
        // "a\r\n\r\n" becomes "a\r\nlast".
        if (Pick(0, 3) == 0 && !out.empty()) { // an unterminated last line
            out.resize(out.size() - (out.ends_with("\r\n") ? 2 : 1));
            if (out.empty() || out.back() == '\n')
                out += "last";
        }
        return result;
    }

    // Both bounds are inclusive.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // Each character flips case with a chance of one in four. This tests that key names match
    // regardless of case.
    std::string Respell(std::string_view key) {
        std::string spelt(key);
        for (char& c : spelt)
            if (Pick(0, 3) == 0)
                c = char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
        return spelt;
    }

    // Values start and end with a plain character, so they read back as written.
    std::string Value() {
        // One value in ten is empty.
        if (Pick(0, 9) == 0)
            return "";
        static constexpr std::string_view Ends = "0123456789.abcXYZ";
        static constexpr std::string_view Inner = "0123456789. abcXYZ=[];'\"\t";
        // The length is 1 to 20. A one-character value takes its only character from Ends.
        const int length = Pick(1, 20);
        std::string value;
        for (int i = 0; i < length; ++i) {
            const std::string_view from = (i == 0 || i == length - 1) ? Ends : Inner;
            value += from[std::size_t(Pick(0, int(from.size()) - 1))];
        }
        return value;
    }

    static std::string Lower(std::string_view text) {
        return QByteArray(QBytes(text)).toLower().toStdString();
    }

private:
    // One line in three ends in LF, the rest in CR LF.
    void Line(std::string& out, std::string_view text) {
        out.append(text);
        out.append(Pick(0, 2) == 0 ? "\n" : "\r\n");
    }
    // One to seven integers separated by spaces, with no '=', so they never read as a key.
    std::string SampleLine() {
        std::string line;
        for (int i = Pick(1, 7); i > 0; --i)
            line += std::to_string(Pick(-500, 15000)) + (i > 1 ? " " : "");
        return line;
    }

    std::mt19937 random_;
};

} // namespace

class TestProfileFileRandom : public QObject {
    Q_OBJECT
private slots:
    // Writes into random files: every read returns what was written last, and the only lines that
    // change are the written key's line (or the lines that add it).
    void randomWritesChangeOnlyTheirLine() {
        // 80 seeds, with six writes on each seed's file.
        constexpr unsigned Files = 80;
        constexpr int WritesPerFile = 6;
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        for (unsigned seed = 1; seed <= Files; ++seed) {
            FileGenerator generator(seed);
            FileGenerator::Result generated = generator.Make();
            WriteBytes(file, generated.bytes);
            for (std::string_view key : FileGenerator::Keys)
                VerifyEveryChunkingAgrees(generated.bytes, "Korvane", key);
            // The model follows what the file should hold as writes go on. sectionPresent turns
            // true once a write adds the section.
            std::map<std::string, std::vector<std::string>> model = generated.values;
            bool sectionPresent = generated.sectionPresent;

            for (int step = 0; step < WritesPerFile; ++step) {
                // The key name is respelt, so writes must find existing lines regardless of case.
                // One step in four is a removal.
                const std::string_view keyName = FileGenerator::Keys[std::size_t(generator.Pick(0, 2))];
                const std::string key = generator.Respell(keyName);
                const std::string lower = FileGenerator::Lower(keyName);
                const bool remove = generator.Pick(0, 3) == 0;
                const std::string value = generator.Value();
                const std::string context = "seed " + std::to_string(seed) + " step " + std::to_string(step) +
                                            (remove ? " remove " : " write ") + key + "=" + value;

                const std::string old = ReadBytes(file);
                ProfileFile::Write(file, "Korvane", key,
                                   remove ? std::nullopt : std::optional<std::string_view>(value));
                const std::string now = ReadBytes(file);
                // had means the first section holds the key, according to the model.
                const bool had = model.contains(lower);

                // The changed lines: what is left between the common leading and trailing lines.
                const auto oldLines = SplitLines(old);
                const auto newLines = SplitLines(now);
                // Count the equal leading lines, then the equal trailing lines, bounded by what is
                // left after the prefix so the two counts never overlap. For example, old {A,B,C}
                // against new {A,X,C} gives same=1 and sameEnd=1, so removed is {B} and added is
                // {X}.
                std::size_t same = 0;
                while (same < oldLines.size() && same < newLines.size() && oldLines[same] == newLines[same])
                    ++same;
                std::size_t sameEnd = 0;
                while (sameEnd < oldLines.size() - same && sameEnd < newLines.size() - same &&
                       oldLines[oldLines.size() - 1 - sameEnd] == newLines[newLines.size() - 1 - sameEnd])
                    ++sameEnd;
                const std::vector<std::string> removed(oldLines.begin() + long(same),
                                                       oldLines.end() - long(sameEnd));
                const std::vector<std::string> added(newLines.begin() + long(same),
                                                     newLines.end() - long(sameEnd));

                // Removing an absent key must leave every byte unchanged.
                if (remove && !had) {
                    QVERIFY2(old == now, context.c_str());
                } else if (remove) {
                    // A removal drops exactly one line, and that line belongs to this key.
                    QVERIFY2(removed.size() == 1 && added.empty(), context.c_str());
                    QVERIFY2(KeyOfLine(removed[0]) && SameName(*KeyOfLine(removed[0]), key), context.c_str());
                    // A duplicate line further down the section counts from now on.
                    model[lower].erase(model[lower].begin());
                    if (model[lower].empty())
                        model.erase(lower);
                } else if (had) {
                    // Writing the value the line already holds may leave the file unchanged.
                    // Otherwise, the one replaced line keeps the file's spelling of the key and
                    // the old line's ending (none for an unterminated line), but loses the blanks
                    // around '='.
                    if (old != now) {
                        QVERIFY2(removed.size() == 1 && added.size() == 1, context.c_str());
                        const auto spelt = KeyOfLine(removed[0]);
                        QVERIFY2(spelt && SameName(*spelt, key), context.c_str());
                        QCOMPARE(added[0],
                                 std::string(*spelt) + "=" + value + std::string(Ending(removed[0])));
                    }
                    model[lower].front() = value;
                } else {
                    // A new key line is written with the caller's spelling and CR LF. An
                    // unterminated last line first gets CR LF, so it shows up as removed and
                    // re-added. The section header is added only if the file had none.
                    std::vector<std::string> expected;
                    if (!removed.empty()) {
                        QVERIFY2(removed.size() == 1 && Ending(removed[0]).empty(), context.c_str());
                        expected.push_back(removed[0] + "\r\n");
                    }
                    if (!sectionPresent)
                        expected.push_back("[Korvane]\r\n");
                    expected.push_back(key + "=" + value + "\r\n");
                    QVERIFY2(added == expected, context.c_str());
                    model[lower] = {value};
                    sectionPresent = true;
                }

                // Every key is reread after each step, with the section name in upper case.
                // Presence and value must match the model's first value.
                for (std::string_view other : FileGenerator::Keys) {
                    const auto read = ProfileFile::Read(file, "KORVANE", other);
                    const auto expected = model.find(FileGenerator::Lower(other));
                    QVERIFY2(read.has_value() == (expected != model.end()), context.c_str());
                    if (read)
                        QVERIFY2(*read == expected->second.front(), context.c_str());
                }
            }
        }
        // No temporary or journal files may remain beside the file.
        QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{"session.cdr"});
    }

    // Behind more than a megabyte of sample lines, where reads and writes look near the end
    // first, they find exactly what a scan of the whole file finds: the lines of the padding hold
    // no section. The part looked at first starts inside a line, or exactly at the file's first
    // line after the padding (with a long line of samples behind it).
    void nearEndAgreesWithTheWholeFile() {
        // Window is ProfileScanner::NearEndBytes.
        constexpr std::uint64_t Window = ProfileScanner::NearEndBytes;
        std::string samples;
        // The padding is 1000 bytes longer than the window, so the last Window bytes start inside
        // a sample line.
        for (int row = 0; samples.size() < Window + 1000; ++row)
            samples += std::to_string(row % 7000) + " " + std::to_string(row * 10) + "\r\n";
        for (unsigned seed = 1; seed <= 80; ++seed) {
            const std::string generated = FileGenerator(seed).Make().bytes;
            // The lengths add up to 101 + generated + (Window - generated) = Window + 101. The
            // last Window bytes then start right after the 101-byte line of '7's. This requires
            // generated to be shorter than Window - 2.
            const std::string behind = std::string(Window - generated.size() - 2, '5') + "\r\n";
            // Appended one by one: g++ 12 misreads the bounds of a chain of temporaries here.
            std::string longLine(100, '7');
            longLine.append("\n").append(generated).append(behind);
            for (const std::string& content : {samples + generated, longLine}) {
                for (std::string_view key : FileGenerator::Keys) {
                    // A positioned reader: it copies up to room bytes from offset, clipped at the
                    // content's end. LocateNearEnd calls it with the content's size.
                    auto from = [&content](std::uint64_t offset, char* into, std::size_t room) {
                        const std::size_t count = std::min<std::size_t>(room, content.size() - offset);
                        std::memcpy(into, content.data() + offset, count);
                        return count;
                    };
                    // Locate reads sequentially, so this wrapper advances its own offset over the
                    // same reader.
                    std::size_t offset = 0;
                    const auto whole = ProfileScanner::Locate(
                        [&](char* into, std::size_t room) {
                            const std::size_t count = from(offset, into, room);
                            offset += count;
                            return count;
                        },
                        "Korvane", key);
                    const auto nearEnd = ProfileScanner::LocateNearEnd(from, content.size(), "Korvane", key);
                    // Describe's output is compared, so both scans must report the same result,
                    // whether found or not.
                    QCOMPARE(Describe(nearEnd), Describe(whole));
                }
            }
        }
    }
};

KORVANE_TEST_APPLESS_MAIN(TestProfileFileRandom)
#include "tst_ProfileFileRandom.moc"
