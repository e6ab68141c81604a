// Where the settings live: a writable file beside the program, else the user's own copy under
// the XDG config folder, made once from the installed default.
#include "platform/SettingsLocation.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <unistd.h>

namespace fs = std::filesystem;

class TestSettingsLocation : public QObject {
    Q_OBJECT
private slots:
    // Each test gets its own scratch home. The XDG config and data folders point into it, so any
    // user copy lands there.
    void init() {
        home_ = std::make_unique<TestSupport::ScratchFolder>();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home_->Path() / "config").string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home_->Path() / "data").string()));
        // Under this prefix, bin holds the program and share/korvane holds the installed files.
        prefix_ = home_->Path() / "usr";
        fs::create_directories(prefix_ / "bin");
    }

    // A file already in the program's folder is used in place, and no user copy is made.
    void portableFileBesideTheProgram() {
        TestSupport::WriteBytes(prefix_ / "bin" / "AppConfig.cfg", "[Application]\r\n");
        const auto choice = SettingsLocation::SettingsFile(prefix_ / "bin");
        QCOMPARE(choice.file, prefix_ / "bin" / "AppConfig.cfg");
        QVERIFY(!choice.madeNow);
        QVERIFY(!fs::exists(SettingsLocation::UserSettingsFile()));
    }

    // With nothing beside the program, the installed default is copied once to
    // Korvane/AppConfig.cfg under the XDG config folder.
    void userCopyOfTheInstalledDefault() {
        const std::string defaults = "[Environment]\r\nSourcePath=/usr/share/korvane/samples\r\n";
        fs::create_directories(prefix_ / "share" / "korvane");
        TestSupport::WriteBytes(prefix_ / "share" / "korvane" / "AppConfig.cfg", defaults);
        const auto first = SettingsLocation::SettingsFile(prefix_ / "bin");
        QCOMPARE(first.file, home_->Path() / "config" / "Korvane" / "AppConfig.cfg");
        QVERIFY(first.madeNow);
        QCOMPARE(TestSupport::ReadBytes(first.file), defaults);
        // The user's changes stay: the copy is made once.
        TestSupport::WriteBytes(first.file, "[Environment]\r\nSourcePath=mine\r\n");
        const auto second = SettingsLocation::SettingsFile(prefix_ / "bin");
        QCOMPARE(second.file, first.file);
        QVERIFY(!second.madeNow);
        QCOMPARE(TestSupport::ReadBytes(second.file), std::string("[Environment]\r\nSourcePath=mine\r\n"));
    }

    // With neither a file beside the program nor an installed default, the user path is still
    // returned, with nothing made there.
    void nothingToCopy() {
        const auto choice = SettingsLocation::SettingsFile(prefix_ / "bin");
        QCOMPARE(choice.file, SettingsLocation::UserSettingsFile());
        QVERIFY(!choice.madeNow);
        QVERIFY(!fs::exists(choice.file)); // the read then reports the missing file
    }

    // A writable sessions folder is used as it is. A read-only one is copied, with its files,
    // under the XDG data folder.
    void sessionsFolder() {
        const fs::path samples = prefix_ / "share" / "korvane" / "samples";
        fs::create_directories(samples);
        TestSupport::WriteBytes(samples / "Final.CDR", "bytes");
        QCOMPARE(SettingsLocation::WritableSessionsFolder(samples), samples); // writable: kept
        if (::geteuid() == 0)
            QSKIP("running as root: every folder is writable, so no copy is ever needed");
        // Removing owner write makes the folder read-only. Write is added back before any check so
        // the scratch folder can still be deleted.
        fs::permissions(samples, fs::perms::owner_write, fs::perm_options::remove);
        const fs::path copy = SettingsLocation::WritableSessionsFolder(samples);
        fs::permissions(samples, fs::perms::owner_write, fs::perm_options::add);
        QCOMPARE(copy, home_->Path() / "data" / "Korvane" / "samples");
        QCOMPARE(TestSupport::ReadBytes(copy / "Final.CDR"), std::string("bytes"));
    }

private:
    // The scratch home owns every folder the test makes and removes them when it goes.
    std::unique_ptr<TestSupport::ScratchFolder> home_;
    fs::path prefix_;
};

KORVANE_TEST_MAIN(TestSettingsLocation)
#include "tst_SettingsLocation.moc"
