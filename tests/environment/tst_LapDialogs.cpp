// The lap dialogs as a racer uses them on a session without lap settings: what Detect proposes is
// what the file keeps, and a fresh load of that file cuts the same laps.
#include "environment/EnvironmentFixture.h"
#include "support/TestMain.h"

#include "common/NumberConversion.h"
#include "session/CSession.h"
#include "session/CUtils.h"

#include <QtTest>

using Fixture = EnvironmentFixture;

namespace {

// samples/README.md: Practice1.CDR's first lap times, and lap 1's start as a list entry.
const std::vector<double> TrueLapTimes{14.92, 15.41, 14.94};
constexpr int TrueStartEntry = 106;

// The value of LapTimes= in the file's lap settings; "(none)" when the file holds none.
std::string StoredLapTimes(const std::filesystem::path& file) {
    const std::string bytes = TestSupport::ReadBytes(file);
    const auto at = bytes.rfind("\nLapTimes=");
    if (at == std::string::npos)
        return "(none)";
    const auto from = at + std::string("\nLapTimes=").size();
    return bytes.substr(from, bytes.find_first_of("\r\n", from) - from);
}

// The laps a fresh load of the file cuts, by the program's own loader, without any dialog.
std::vector<std::string> LapsOfFreshLoad(const std::filesystem::path& file) {
    CSession session;
    session.SourcePath(file.string());
    if (!session.LoadSource())
        return {"(not loaded)"};
    std::vector<std::string> laps;
    for (const auto& lap : session.Laps())
        if (lap->LapNumber() > 0)
            laps.push_back(std::to_string(lap->LapNumber()) + " - " + lap->LapTime());
    return laps;
}

QString Joined(const std::vector<std::string>& texts) {
    QStringList list;
    for (const auto& text : texts)
        list << QString::fromStdString(text);
    return list.join(QStringLiteral(", "));
}

// The laps list's entries of laps 1 … n.
QStringList CutLaps(const CListBox& list) {
    QStringList laps = Fixture::Entries(list);
    laps.removeIf([](const QString& entry) { return entry.contains(QStringLiteral(" Lap: 0 ")); });
    return laps;
}

} // namespace

class TestLapDialogs : public QObject {
    Q_OBJECT
private slots:
    // Detect, then OK: every stored lap time is a plain number, and a fresh load of the file cuts
    // as many laps as the dialog listed, with the same times.
    void detectedLapTimesReadBack() {
        Fixture f;
        QStringList listed;
        f.lapTimesAnswer.Set([&listed](frmLapTimes& dialog) {
            dialog.cmdDetect->click();
            QTRY_VERIFY(dialog.cmdDetect->isEnabled()); // the times arrive from the worker
            listed = Fixture::Entries(*dialog.lstLapTimes);
            dialog.cmdOK->click();
        });
        f.startRowEntry = TrueStartEntry;
        f.Load("Practice1.CDR");
        QVERIFY(listed.size() >= 12);
        QVERIFY2(f.boxes.empty(), qPrintable(f.boxes.empty() ? QString() : f.boxes.front().text));

        const std::filesystem::path file = f.sessions / "Practice1.CDR";
        const std::string stored = StoredLapTimes(file);
        std::vector<std::string> times;
        for (int i = 0;; ++i) {
            const auto field = CUtils::GetFieldVal(stored, i);
            if (!field || field->empty())
                break;
            times.emplace_back(*field);
        }
        QCOMPARE(times.size(), std::size_t(listed.size()));
        for (const std::string& time : times) {
            const auto seconds = NumberConversion::ToDouble(time);
            QVERIFY2(seconds && *seconds > 0.0 && time.find_first_not_of("0123456789.") == std::string::npos,
                     stored.c_str());
        }

        const std::vector<std::string> reloaded = LapsOfFreshLoad(file);
        QVERIFY2(reloaded.size() + 1 >= times.size() && !reloaded.empty(), qPrintable(Joined(reloaded)));
        for (std::size_t lap = 0; lap < reloaded.size(); ++lap)
            QCOMPARE(QString::fromStdString(reloaded[lap]),
                     QString::fromStdString(std::to_string(lap + 1) + " - " + times[lap]));
        // The laps list of this run shows the same laps.
        const QStringList shown = CutLaps(*f.Panel().lstLaps);
        QCOMPARE(shown.size(), qsizetype(reloaded.size()));
    }

    // The laps start row saved, Detect in the same run measures from it: the same lap times as a
    // restart gives, close to the true ones.
    void detectAfterSavingTheStartRowUsesIt() {
        TestSupport::ScratchFolder kept;
        LapTimesList sameRun;
        {
            Fixture f;
            f.lapTimesToType = {"15.00"};
            f.startRowEntry = TrueStartEntry;
            f.Load("Practice1.CDR");

            QStringList listed;
            f.lapTimesAnswer.Set([&listed](frmLapTimes& dialog) {
                dialog.cmdDetect->click();
                QTRY_VERIFY(dialog.cmdDetect->isEnabled()); // the times arrive from the worker
                listed = Fixture::Entries(*dialog.lstLapTimes);
                dialog.cmdOK->click();
            });
            f.Panel().lstSessions->SelectOnly({0});
            f.Panel().cmdSetLapTimes->click();
            QVERIFY(listed.size() >= int(TrueLapTimes.size()));
            sameRun = f.Environment().Sessions().Item(1)->GetLapTimes();
            for (std::size_t lap = 0; lap < TrueLapTimes.size(); ++lap) {
                const auto seconds = NumberConversion::ToDouble(sameRun[lap]);
                QVERIFY2(seconds && std::abs(*seconds - TrueLapTimes[lap]) <= 0.05,
                         qPrintable(listed.join(", ")));
            }
            std::filesystem::copy_file(f.sessions / "Practice1.CDR", kept.File("Restarted.CDR"));
        }

        // A restart: the file keeps the row and the times, and Detect gives the same again.
        Fixture again;
        std::filesystem::copy_file(kept.File("Restarted.CDR"), again.sessions / "Restarted.CDR");
        again.Load("Restarted.CDR");
        QCOMPARE(again.lapTimesShown + again.startRowShown, 0);
        again.lapTimesAnswer.Set([](frmLapTimes& dialog) {
            dialog.cmdDetect->click();
            QTRY_VERIFY(dialog.cmdDetect->isEnabled()); // the times arrive from the worker
            dialog.cmdOK->click();
        });
        again.Panel().lstSessions->SelectOnly({0});
        again.Panel().cmdSetLapTimes->click();
        QCOMPARE(Joined(again.Environment().Sessions().Item(1)->GetLapTimes()), Joined(sameRun));
    }
};

KORVANE_TEST_MAIN(TestLapDialogs)
#include "tst_LapDialogs.moc"
