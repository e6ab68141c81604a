/*
 * Tests how ProfileFile reads and writes bracketed sections of key=value lines inside files that
 * may also hold other lines, such as rows of numbers. Each table-driven check pairs a _data slot
 * that fills rows with a body slot. The body writes the row's bytes into a ScratchFolder, calls
 * ProfileFile::Read or ProfileFile::Write, and compares the exact bytes that result. Other slots
 * check the failure paths: refused input, missing files and folders, special files at the path, a
 * read-only file and a write cut short by a file size limit. Each of these checks that the old
 * bytes and the folder listing stay as they were. Inode and FileSizeLimit support the in-place and
 * full-disk checks.
 */
#include "settings/ProfileFile.h"
#include "settings/ProfileTestHelpers.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ProfileTest;
using TestSupport::ReadBytes;
using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Returns the inode number of the file, so a check can tell whether a write rewrote the same file
// or put a new file in its place. The stat result is not checked.
ino_t Inode(const fs::path& file) {
    // Value-initialised so that every field of the stat result starts at zero.
    struct stat status {};
    ::stat(file.c_str(), &status);
    return status.st_ino;
}

// Restores the file size limit and SIGXFSZ handling when it goes.
class FileSizeLimit {
public:
    // Saves the current limit before changing anything, so the destructor can put it back. It then
    // ignores SIGXFSZ. With the signal ignored, a write past the limit fails with EFBIG instead of
    // ending the test process. Only the soft limit (rlim_cur) is lowered. The hard limit stays as
    // it was, so the saved soft limit can be raised back later.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the saved values so that rlim_max is kept and only the current limit
        // changes.
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor's steps in reverse order: first the limit, then the handler that was
    // in place before the constructor ran.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Copying is deleted so that exactly one object restores the saved limit and handler.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Limits as they were before construction, put back by the destructor.
    rlimit saved_{};
    // SIGXFSZ handler returned by std::signal when the constructor installed SIG_IGN.
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test function. A slot named x_data supplies the rows, and
// slot x runs once per row.
class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the whole file content, the section and key to look up, whether a value is
    // expected, and the expected value. Together the rows fix the reading rules. Names match
    // without regard to case or surrounding blanks. The value loses blanks at both ends and one
    // matching pair of outer quotes. Only the first matching key in the first matching section
    // counts. A header must be the first non-blank text on its line.
    void readRules_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("value");

        // Shared sample with two sections and CRLF endings, used by several rows.
        const QByteArray graph =
            "[Application]\r\nAppName=Korvane\r\n[Graph]\r\nLineWidthGraph=3\r\nBGColor=White\r\n";
        QTest::newRow("plain") << graph << QByteArray("Graph") << QByteArray("BGColor") << true
                               << QByteArray("White");
        QTest::newRow("names in another case")
            << graph << QByteArray("gRAPH") << QByteArray("linewidthgraph") << true << QByteArray("3");
        QTest::newRow("blanks around names")
            << QByteArray("[  Graph\t]\r\n  LineWidthGraph\t = 2\r\n") << QByteArray("Graph")
            << QByteArray("LineWidthGraph") << true << QByteArray("2");
        QTest::newRow("blanks around value dropped")
            << QByteArray("[A]\r\nk= \t a b \t \r\n") << QByteArray("A") << QByteArray("k") << true
            << QByteArray("a b");
        // The blank outside the quotes is trimmed first, then the quote pair is removed, which
        // leaves the inner blank in place.
        QTest::newRow("double quotes removed") << QByteArray("[A]\r\nk= \"a b\" \r\n") << QByteArray("A")
                                               << QByteArray("k") << true << QByteArray("a b");
        QTest::newRow("single quotes removed") << QByteArray("[A]\r\nk='x'\r\n") << QByteArray("A")
                                               << QByteArray("k") << true << QByteArray("x");
        // The opening and closing characters differ, so no pair is removed and the value comes
        // back as written.
        QTest::newRow("mismatched quotes kept") << QByteArray("[A]\r\nk=\"x'\r\n") << QByteArray("A")
                                                << QByteArray("k") << true << QByteArray("\"x'");
        // A single quote character is both first and last, but it cannot form a pair, so it is
        // kept.
        QTest::newRow("lone quote kept") << QByteArray("[A]\r\nk=\"\r\n") << QByteArray("A")
                                         << QByteArray("k") << true << QByteArray("\"");
        // The value "" x "" (written without spaces) loses only its outermost pair, so one quote
        // stays on each side of x.
        QTest::newRow("only one pair removed") << QByteArray("[A]\r\nk=\"\"x\"\"\r\n") << QByteArray("A")
                                               << QByteArray("k") << true << QByteArray("\"x\"");
        QTest::newRow("split at the first =") << QByteArray("[A]\r\nk=a=b\r\n") << QByteArray("A")
                                              << QByteArray("k") << true << QByteArray("a=b");
        QTest::newRow("empty value is found")
            << QByteArray("[A]\r\nk=\r\n") << QByteArray("A") << QByteArray("k") << true << QByteArray();
        // The bare line k is skipped, and the later k=2 line is the one found.
        QTest::newRow("line without = is not a key") << QByteArray("[A]\r\nk\r\nk=2\r\n") << QByteArray("A")
                                                     << QByteArray("k") << true << QByteArray("2");
        QTest::newRow("only a line without =")
            << QByteArray("[A]\r\nk\r\n") << QByteArray("A") << QByteArray("k") << false << QByteArray();
        QTest::newRow("comment is not a key")
            << QByteArray("[A]\r\n;k=1\r\n  ; k=2\r\nk=3\r\n") << QByteArray("A") << QByteArray("k") << true
            << QByteArray("3");
        // The key match ignores case, so K=1 is the first match and wins over k=2.
        QTest::newRow("first of duplicate keys") << QByteArray("[A]\r\nK=1\r\nk=2\r\n") << QByteArray("A")
                                                 << QByteArray("k") << true << QByteArray("1");
        // [A] and [a] are the same section. The lookup searches only the first one, which holds
        // only x, so k in the second copy is not found.
        QTest::newRow("first of duplicate sections")
            << QByteArray("[A]\r\nx=1\r\n[a]\r\nk=2\r\n") << QByteArray("A") << QByteArray("k") << false
            << QByteArray();
        QTest::newRow("key of another section")
            << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=2\r\n") << QByteArray("A") << QByteArray("k") << false
            << QByteArray();
        // A key=value line above every header belongs to no section.
        QTest::newRow("key before any section") << QByteArray("k=0\r\n[A]\r\nx=1\r\n") << QByteArray("A")
                                                << QByteArray("k") << false << QByteArray();
        QTest::newRow("missing section")
            << graph << QByteArray("Session") << QByteArray("AppName") << false << QByteArray();
        // The leading sample row has no = and sits before any header, so it is ignored.
        QTest::newRow("LF endings") << QByteArray("1 2 3\n[A]\nk=v\n") << QByteArray("A") << QByteArray("k")
                                    << true << QByteArray("v");
        QTest::newRow("mixed endings") << QByteArray("1 2\r\n[A]\nx=1\r\nk=v\n") << QByteArray("A")
                                       << QByteArray("k") << true << QByteArray("v");
        QTest::newRow("no final line ending")
            << QByteArray("[A]\r\nk=v") << QByteArray("A") << QByteArray("k") << true << QByteArray("v");
        // Text after the closing bracket does not stop the line from being a header for A.
        QTest::newRow("text after the header")
            << QByteArray("[A] ; lap settings\r\nk=v\r\n") << QByteArray("A") << QByteArray("k") << true
            << QByteArray("v");
        QTest::newRow("indented header") << QByteArray("x=1\r\n \t[A]\r\nk=v\r\n") << QByteArray("A")
                                         << QByteArray("k") << true << QByteArray("v");
        // [A] after note= is part of a value, not a header, so k stays in section B.
        QTest::newRow("bracket inside a line is no header")
            << QByteArray("[B]\r\nnote=[A]\r\nk=v\r\n") << QByteArray("A") << QByteArray("k") << false
            << QByteArray();
        // [B with no closing bracket is not a header, so k=v still belongs to section A.
        QTest::newRow("unclosed bracket is no header")
            << QByteArray("[A]\r\n[B\r\nk=v\r\n") << QByteArray("A") << QByteArray("k") << true
            << QByteArray("v");
        // A 300-byte value is returned in full.
        QTest::newRow("long value comes whole")
            << QByteArray("[A]\r\nk=" + QByteArray(300, 'x') + "\r\n") << QByteArray("A") << QByteArray("k")
            << true << QByteArray(300, 'x');
        QTest::newRow("empty file") << QByteArray() << QByteArray("A") << QByteArray("k") << false
                                    << QByteArray();
    }
    // Besides checking the result, this makes sure the read left the file bytes unchanged. It then
    // passes the same content to VerifyEveryChunkingAgrees.
    void readRules() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(bool, found);
        QFETCH(QByteArray, value);
        ScratchFolder folder;
        const fs::path file = folder.File("profile.cfg");
        WriteBytes(file, Std(content));

        const auto read = ProfileFile::Read(file, Std(section), Std(key));
        QCOMPARE(read.has_value(), found);
        if (read)
            QCOMPARE(QBytes(*read), value);
        QCOMPARE(QBytes(ReadBytes(file)), content); // reading never writes
        VerifyEveryChunkingAgrees(Std(content), Std(section), Std(key));
    }

    // A missing file and a file in a missing folder both read as absent rather than throwing. The
    // last line checks that reading did not create the file.
    void missingFileReadsAbsent() {
        ScratchFolder folder;
        QVERIFY(!ProfileFile::Read(folder.File("none.cfg"), "A", "k"));
        QVERIFY(!ProfileFile::Read(folder.File("no-folder") / "none.cfg", "A", "k"));
        QVERIFY(!fs::exists(folder.File("none.cfg")));
    }

    // The ScratchFolder's own path, a folder, is passed as the file to read.
    void unreadableFileThrows() {
        ScratchFolder folder;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ProfileFile::Read(folder.Path(), "A", "k"));
    }

    // Each row gives the starting bytes, the section and key, whether to remove the key, the new
    // value, and the exact bytes expected afterwards. New lines are always written with CRLF. A
    // missing final line ending is supplied before anything is appended. A replaced line keeps the
    // existing key's spelling and its own ending but drops the blanks. A new key goes straight
    // after the last non-blank line of the first matching section.
    void writeRules_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");

        // Plain number rows with no section, standing in for data that is stored ahead of the
        // settings.
        const QByteArray samples = "0 0 1200\r\n12 35 8200\r\n";
        QTest::newRow("section appended after sample lines")
            << samples << QByteArray("Korvane") << QByteArray("LapTimes") << false
            << QByteArray("10.00 9.50 ") << samples + "[Korvane]\r\nLapTimes=10.00 9.50 \r\n";
        // The last row has no line ending, so CRLF is added before the new header is appended.
        QTest::newRow("section appended after an unterminated line")
            << QByteArray("0 0 1200\r\n12 35 8200") << QByteArray("Korvane") << QByteArray("LapsStartRow")
            << false << QByteArray("5")
            << QByteArray("0 0 1200\r\n12 35 8200\r\n[Korvane]\r\nLapsStartRow=5\r\n");
        // The file uses LF, yet the appended header and key lines end in CRLF.
        QTest::newRow("section appended to an LF file")
            << QByteArray("a\nb\n") << QByteArray("K") << QByteArray("k") << false << QByteArray("v")
            << QByteArray("a\nb\n[K]\r\nk=v\r\n");
        QTest::newRow("section appended after blank lines")
            << QByteArray("[A]\r\nx=1\r\n\r\n") << QByteArray("B") << QByteArray("k") << false
            << QByteArray("v") << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray("K") << QByteArray("k") << false
                                    << QByteArray("v") << QByteArray("[K]\r\nk=v\r\n");
        QTest::newRow("blanks around new names dropped")
            << QByteArray() << QByteArray(" K ") << QByteArray(" k ") << false << QByteArray("v")
            << QByteArray("[K]\r\nk=v\r\n");
        // The lookup ignores case, and the stored spellings [korvane] and laptimes stay as they
        // are.
        QTest::newRow("replaced keeping the key's spelling")
            << QByteArray("[korvane]\r\nlaptimes=1.00 \r\n") << QByteArray("Korvane")
            << QByteArray("LapTimes") << false << QByteArray("2.00 ")
            << QByteArray("[korvane]\r\nlaptimes=2.00 \r\n");
        // Input "  k = old \n" becomes "k=new\n". The blanks and the old value go, and the LF
        // ending stays.
        QTest::newRow("replaced line keeps its LF ending")
            << QByteArray("[A]\n  k = old \nz=1\n") << QByteArray("A") << QByteArray("K") << false
            << QByteArray("new") << QByteArray("[A]\nk=new\nz=1\n");
        QTest::newRow("replaced unterminated last line")
            << QByteArray("[A]\r\nk=1") << QByteArray("A") << QByteArray("k") << false << QByteArray("2")
            << QByteArray("[A]\r\nk=2");
        QTest::newRow("first of duplicate keys replaced")
            << QByteArray("[A]\r\nk=1\r\nk=2\r\n") << QByteArray("A") << QByteArray("k") << false
            << QByteArray("9") << QByteArray("[A]\r\nk=9\r\nk=2\r\n");
        // The key is added to the first [A] and not to the second, even though only the second one
        // already held k.
        QTest::newRow("key added to the first of duplicate sections")
            << QByteArray("[A]\r\nx=1\r\n[A]\r\nk=2\r\n") << QByteArray("a") << QByteArray("k") << false
            << QByteArray("9") << QByteArray("[A]\r\nx=1\r\nk=9\r\n[A]\r\nk=2\r\n");
        // The blank and whitespace-only lines stay between the new key and [B].
        QTest::newRow("key added after the last non-blank line")
            << QByteArray("[A]\r\nx=1\r\n\r\n  \r\n[B]\r\ny=2\r\n") << QByteArray("A") << QByteArray("k")
            << false << QByteArray("v") << QByteArray("[A]\r\nx=1\r\nk=v\r\n\r\n  \r\n[B]\r\ny=2\r\n");
        // A comment counts as non-blank, so the new key lands after ;note.
        QTest::newRow("key added after a comment")
            << QByteArray("[A]\r\nx=1\r\n;note\r\n\r\n[B]\r\n") << QByteArray("A") << QByteArray("k") << false
            << QByteArray("v") << QByteArray("[A]\r\nx=1\r\n;note\r\nk=v\r\n\r\n[B]\r\n");
        // The header ends in LF, but the inserted line still ends in CRLF.
        QTest::newRow("key added to an empty section")
            << QByteArray("[A]\n\n[B]\n") << QByteArray("A") << QByteArray("k") << false << QByteArray("v")
            << QByteArray("[A]\nk=v\r\n\n[B]\n");
        QTest::newRow("key added after an unterminated last line")
            << QByteArray("[A]\r\nx=1") << QByteArray("A") << QByteArray("k") << false << QByteArray("v")
            << QByteArray("[A]\r\nx=1\r\nk=v\r\n");
        // The header line has no ending, so CRLF is added before the key.
        QTest::newRow("key added to an unterminated header")
            << QByteArray("[A]") << QByteArray("A") << QByteArray("k") << false << QByteArray("v")
            << QByteArray("[A]\r\nk=v\r\n");
        // ;k=1 is a comment and not the key, so it stays and k=2 is added after it.
        QTest::newRow("commented key is not replaced")
            << QByteArray("[A]\r\n;k=1\r\n") << QByteArray("A") << QByteArray("k") << false << QByteArray("2")
            << QByteArray("[A]\r\n;k=1\r\nk=2\r\n");
        QTest::newRow("empty value written")
            << QByteArray("[A]\r\nk=1\r\n") << QByteArray("A") << QByteArray("k") << false << QByteArray()
            << QByteArray("[A]\r\nk=\r\n");
        // The lookup ignores case, so K removes k=1 along with its CRLF.
        QTest::newRow("key removed") << QByteArray("[A]\r\nk=1\r\nz=2\r\n") << QByteArray("A")
                                     << QByteArray("K") << true << QByteArray()
                                     << QByteArray("[A]\r\nz=2\r\n");
        QTest::newRow("unterminated key line removed")
            << QByteArray("[A]\r\nz=2\r\nk=1") << QByteArray("A") << QByteArray("k") << true << QByteArray()
            << QByteArray("[A]\r\nz=2\r\n");
        // The file bytes, including the missing final line ending, stay exactly as they were.
        QTest::newRow("removing a missing key changes nothing")
            << QByteArray("[A]\r\nz=2") << QByteArray("A") << QByteArray("k") << true << QByteArray()
            << QByteArray("[A]\r\nz=2");
        QTest::newRow("removing from a missing section changes nothing")
            << QByteArray("1 2\r\n") << QByteArray("A") << QByteArray("k") << true << QByteArray()
            << QByteArray("1 2\r\n");
    }
    // Checks chunking agreement on the starting bytes, then writes or removes. It then confirms
    // the exact bytes, that the key reads back only when it was not removed, and that no other
    // file is left in the folder.
    void writeRules() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(bool, remove);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        ScratchFolder folder;
        const fs::path file = folder.File("profile.cfg");
        WriteBytes(file, Std(before));
        VerifyEveryChunkingAgrees(Std(before), Std(section), Std(key));

        const std::string text = Std(value);
        // text lives until after the call, so the string_view made from it stays valid.
        ProfileFile::Write(file, Std(section), Std(key),
                           remove ? std::nullopt : std::optional<std::string_view>(text));
        QCOMPARE(QBytes(ReadBytes(file)), after);
        const auto read = ProfileFile::Read(file, Std(section), Std(key));
        QCOMPARE(read.has_value(), !remove);
        QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{"profile.cfg"});
    }

    // Removing a key from a missing file creates nothing. Writing a value creates the file with a
    // single section and key.
    void missingFileIsCreatedOnlyWhenAValueIsWritten() {
        ScratchFolder folder;
        const fs::path file = folder.File("AppConfig.cfg");
        ProfileFile::Write(file, "Environment", "SourcePath", std::nullopt);
        QVERIFY(!fs::exists(file));

        // umask has no read-only form. Setting it to 0 returns the old mask, and the next line
        // puts that mask back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ProfileFile::Write(file, "Environment", "SourcePath", "/data");
        QCOMPARE(QBytes(ReadBytes(file)), QByteArray("[Environment]\r\nSourcePath=/data\r\n"));
        // A new file gets the usual permissions: 0666 less the umask.
        QCOMPARE(fs::status(file).permissions(), fs::perms(0666 & ~mask));
    }

    // Each row is an input that Write must refuse, paired with the exact reason text. The checks
    // cover CR, LF and NUL in any part, empty or blank names, ] in a section, = or a leading ; in
    // a key, and values that the reading rules would change.
    void refusedWrites_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("missingFolder");
        QTest::addColumn<QString>("reason"); // "<folder>" stands for the scratch folder

        const QString lineBreak = "a line break in a section, key or value is not allowed";
        const QString nul = "a NUL byte in a section, key or value is not allowed";
        QTest::newRow("read-only file")
            << QByteArray("A") << QByteArray("k") << QByteArray("2") << true << false << "Permission denied";
        QTest::newRow("missing folder")
            << QByteArray("A") << QByteArray("k") << QByteArray("2") << false << true
            << "cannot make a new file in <folder>/gone: No such file or directory";
        QTest::newRow("CR in value") << QByteArray("A") << QByteArray("k") << QByteArray("2\r[B]") << false
                                     << false << lineBreak;
        QTest::newRow("LF in value") << QByteArray("A") << QByteArray("k") << QByteArray("2\nx=1") << false
                                     << false << lineBreak;
        QTest::newRow("LF in key") << QByteArray("A") << QByteArray("k\n[B]") << QByteArray("2") << false
                                   << false << lineBreak;
        QTest::newRow("CR LF in section")
            << QByteArray("A]\r\n[B") << QByteArray("k") << QByteArray("2") << false << false << lineBreak;
        QTest::newRow("NUL in value")
            << QByteArray("A") << QByteArray("k") << QByteArray("1") + '\0' + "2" << false << false << nul;
        QTest::newRow("NUL in key") << QByteArray("A") << QByteArray("k\0x", 3) << QByteArray("2") << false
                                    << false << nul;
        QTest::newRow("NUL in section")
            << QByteArray("A\0B", 3) << QByteArray("k") << QByteArray("2") << false << false << nul;
        QTest::newRow("NUL alone as value")
            << QByteArray("A") << QByteArray("k") << QByteArray(1, '\0') << false << false << nul;
        QTest::newRow("empty section") << QByteArray() << QByteArray("k") << QByteArray("2") << false << false
                                       << "not a usable section name: \"\"";
        QTest::newRow("blank section") << QByteArray(" \t ") << QByteArray("k") << QByteArray("2") << false
                                       << false << "not a usable section name: \" \t \"";
        QTest::newRow("bracket in section") << QByteArray("A]x") << QByteArray("k") << QByteArray("2")
                                            << false << false << "a section name cannot hold \"]\"";
        QTest::newRow("= in key") << QByteArray("A") << QByteArray("k=j") << QByteArray("2") << false << false
                                  << "not a usable key name: \"k=j\"";
        QTest::newRow("key that reads as a comment") << QByteArray("A") << QByteArray(";k") << QByteArray("2")
                                                     << false << false << "not a usable key name: \";k\"";
        QTest::newRow("empty key") << QByteArray("A") << QByteArray(" ") << QByteArray("2") << false << false
                                   << "not a usable key name: \" \"";
        // Under the reading rules these values would lose their blanks or quotes, so they would
        // not read back as written. The write refuses them.
        for (const char* value : {" padded ", "\tx", "\"quoted\"", "'x'", " \"a b\" "})
            QTest::newRow(qPrintable(QStringLiteral("value that would not read back: ") + value))
                << QByteArray("A") << QByteArray("k") << QByteArray(value) << false << false
                << QStringLiteral(
                       "the value \"%1\" would not read back as written: a value cannot begin with a "
                       "blank or be enclosed in quotes")
                       .arg(QString::fromLatin1(value));
    }
    // When the row asks for it, the file gets known content and is made read-only. Write must
    // throw ProfileWriteError with the exact reason. The file's bytes and the folder listing must
    // be unchanged afterwards, and the missing folder "gone" must not be created.
    void refusedWrites() {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, readOnly);
        QFETCH(bool, missingFolder);
        QFETCH(QString, reason);
        ScratchFolder folder;
        const fs::path file =
            missingFolder ? folder.File("gone") / "profile.cfg" : folder.File("profile.cfg");
        const std::string before = "1 2 3\r\n[A]\r\nk=1\r\n";
        if (!missingFolder)
            WriteBytes(file, before);
        if (readOnly)
            fs::permissions(file, fs::perms(0444));

        // QString::replace changes reason in place and returns it, so the converted string holds
        // the real folder path.
        const std::string why =
            reason.replace(QLatin1String("<folder>"), QString::fromStdString(folder.Path().string()))
                .toStdString();
        try {
            ProfileFile::Write(file, Std(section), Std(key), std::string_view(Std(value)));
            QFAIL("the write was not refused");
        } catch (const ProfileWriteError& error) {
            QCOMPARE(error.Reason(), why);
        }
        if (missingFolder) {
            QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{});
        } else {
            QCOMPARE(ReadBytes(file), before);
            QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{"profile.cfg"});
        }
    }

    // Writing the bytes already there is no change, so a read-only file accepts it.
    void unchangedValueNeedsNoWrite() {
        // The file is made read-only first, so any actual write attempt would fail this check.
        ScratchFolder folder;
        const fs::path file = folder.File("profile.cfg");
        WriteBytes(file, "[A]\r\nk=1\r\n");
        fs::permissions(file, fs::perms(0444));
        // Both section and key match despite the case difference, and the value already equals 1,
        // so nothing needs writing.
        ProfileFile::Write(file, "a", "K", "1");
        ProfileFile::Write(file, "A", "missing", std::nullopt);
        QCOMPARE(ReadBytes(file), std::string("[A]\r\nk=1\r\n"));
    }

    // A FIFO, a device, a folder or a socket at the path: read and write fail at once, without
    // waiting for a writer or reader at the other end.
    void notARegularFile_data() {
        // Each row names the kind of non-regular file to place at the path.
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("FIFO behind a link") << "linked fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("socket") << "socket";
        QTest::newRow("character device") << "device";
    }
    // Builds the special file, then checks that Read throws ProfileReadError and that Write throws
    // ProfileWriteError, both for a value and for a removal. Both must give the reason "it is not
    // a regular file", and nothing in the folder may change.
    void notARegularFile() {
        QFETCH(QString, kind);
        ScratchFolder folder;
        fs::path path = folder.File("profile.cfg");
        if (kind == "fifo" || kind == "linked fifo") {
            QCOMPARE(::mkfifo(folder.File("fifo").c_str(), 0666), 0);
            if (kind == "fifo")
                path = folder.File("fifo");
            else
                fs::create_symlink("fifo", path);
        } else if (kind == "folder") {
            fs::create_directory(path);
        } else if (kind == "socket") {
            // Binding a Unix socket to the path creates a socket file there. The file stays after
            // the descriptor is closed.
            const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // address is zeroed and at most size-1 bytes are copied, so sun_path keeps its
            // terminating NUL.
            std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
            QCOMPARE(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            ::close(listening);
        } else {
            // /dev/null is a character device found on common Unix systems.
            path = "/dev/null";
        }
        // Snapshot of the folder taken before any calls, compared again at the end.
        const auto entries = FolderEntries(folder.Path());

        ::alarm(30); // a hang ends the test run instead of blocking it
        try {
            ProfileFile::Read(path, "A", "k");
            QFAIL("the read did not fail");
        } catch (const ProfileReadError& error) {
            QCOMPARE(error.Reason(), std::string("it is not a regular file"));
        }
        // Runs the write path once with a value and once with a removal, false then true.
        for (const bool remove : {false, true}) {
            try {
                ProfileFile::Write(path, "A", "k",
                                   remove ? std::nullopt : std::optional<std::string_view>("1"));
                QFAIL("the write was not refused");
            } catch (const ProfileWriteError& error) {
                QCOMPARE(error.Reason(), std::string("it is not a regular file"));
            }
        }
        ::alarm(0);
        QCOMPARE(FolderEntries(folder.Path()), entries);
        // The folder at the path must still be empty, so no file was created inside it.
        if (kind == "folder")
            QVERIFY(fs::is_empty(path));
    }

    // After the write, the inode must match, the 0640 mode must be unchanged, and the folder must
    // hold no extra file.
    void writeIsInPlace() {
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        WriteBytes(file, "1 2 3\r\n[Korvane]\r\nLapTimes=1.00 \r\n");
        fs::permissions(file, fs::perms(0640));
        const ino_t before = Inode(file);

        ProfileFile::Write(file, "Korvane", "LapTimes", "2.00 ");
        QCOMPARE(ReadBytes(file), std::string("1 2 3\r\n[Korvane]\r\nLapTimes=2.00 \r\n"));
        QCOMPARE(Inode(file), before); // the file itself rewritten, not a new one renamed over it
        QCOMPARE(fs::status(file).permissions(), fs::perms(0640));
        QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{"session.cdr"});
    }

    // A disk that fills up mid-write (here: a file size limit) leaves the old file whole.
    void failedWriteKeepsTheOldBytes() {
        // A file of 64 KiB is rewritten under a 16 KiB size limit. The write must throw
        // ProfileWriteError and leave every original byte in place.
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        std::string samples;
        // Each row is 25 bytes, so the loop stops after 2622 rows, at 65550 bytes.
        while (samples.size() < 64 * 1024)
            samples += "12 35 8200 14 21 -4 100\r\n";
        WriteBytes(file, samples);
        {
            // The limit and the signal handler are restored when this block ends, before the file
            // is read back.
            FileSizeLimit limit(16 * 1024);
            QVERIFY_THROWS_EXCEPTION(ProfileWriteError,
                                     ProfileFile::Write(file, "Korvane", "LapTimes", "1.00 "));
        }
        QCOMPARE(ReadBytes(file), samples);
        QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{"session.cdr"});
    }

    // Lines longer than the scanner's buffer, with brackets that start no header, before the section.
    void linesLongerThanTheBuffer() {
        // The long lines contain brackets that start no header. The section comes last, and its
        // final line has no ending. The check reads, adds a key, and removes a key.
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        std::string longLine;
        // At least three times the buffer size, so a single line spans several buffer fills.
        while (longLine.size() < 3 * ProfileScanner::DefaultBufferSize)
            longLine += "12 [35] 8200 ";
        // The second long line is indented and ends in LF. Its first non-blank character is a
        // digit, so it is not a header.
        const std::string before =
            "0 0 1200\r\n" + longLine + "\r\n  " + longLine + "\n[Korvane]\r\nLapTimes=1.00 ";
        WriteBytes(file, before);

        // The stored value ends in a blank, and the read trims it to 1.00.
        QCOMPARE(ProfileFile::Read(file, "Korvane", "LapTimes"), std::optional<std::string>("1.00"));
        // The last line had no ending, so CRLF is inserted before the new key.
        ProfileFile::Write(file, "Korvane", "LapsStartRow", "3");
        QCOMPARE(ReadBytes(file), before + "\r\nLapsStartRow=3\r\n");
        // Removes the whole LapTimes line with its CRLF and leaves LapsStartRow.
        ProfileFile::Write(file, "Korvane", "LapTimes", std::nullopt);
        QCOMPARE(ReadBytes(file),
                 "0 0 1200\r\n" + longLine + "\r\n  " + longLine + "\n[Korvane]\r\nLapsStartRow=3\r\n");
    }

    // The target sits in a separate folder. After the write, the link must still be a symlink and
    // the target must hold the new value.
    void writeThroughALinkUpdatesItsTarget() {
        ScratchFolder folder;
        fs::create_directory(folder.File("real"));
        const fs::path target = folder.File("real") / "AppConfig.cfg";
        const fs::path link = folder.File("AppConfig.cfg");
        WriteBytes(target, "[Graph]\r\nLineWidthGraph=1\r\n");
        fs::create_symlink(target, link);

        ProfileFile::Write(link, "Graph", "LineWidthGraph", "3");
        QVERIFY(fs::is_symlink(link));
        QCOMPARE(ReadBytes(target), std::string("[Graph]\r\nLineWidthGraph=3\r\n"));
    }
};

KORVANE_TEST_APPLESS_MAIN(TestProfileFile)
#include "tst_ProfileFile.moc"
