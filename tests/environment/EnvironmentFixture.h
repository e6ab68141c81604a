/*
 * Sets up a scratch program folder holding copies of three sample sessions and, unless told
 * otherwise, a settings file, then starts the main window over it. Message boxes and open-file
 * prompts go through platform handlers: boxes are recorded in boxes, and each open-file prompt
 * gets the next queued path. A test loads a sample with Load, which queues the path and clicks
 * Load Data, and reads the lists back with Entries and Selected. Three ModalAnswer members answer
 * the lap times, start row and laps selector dialogs from the public fields and count each
 * showing. Fields set before a load therefore change how that load's dialogs are answered.
 */
#pragma once

#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/frmLapTimes.h"
#include "dialogs/frmLapsSelector.h"
#include "dialogs/frmLapsStartRow.h"
#include "environment/CEnvironment.h"
#include "environment/LapListModel.h"
#include "environment/frmEnvironment.h"
#include "environment/frmEnvironmentMDI.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "support/ModalAnswer.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A program folder with the default settings (source folder: its own copy of the sample
// sessions), the main window over it, and the dialogs answered as a test says.
class EnvironmentFixture {
public:
    // One message box as the handler received it.
    struct Box {
        MessageIcon icon;
        QString text;
        QString title;
    };

    // Files and handlers are in place before the window is built, because Start can already show a
    // box; without settings it shows "Application Error". withSettings false leaves the settings
    // file unwritten.
    explicit EnvironmentFixture(bool withSettings = true) {
        sessions = folder.Path() / "sessions";
        std::filesystem::create_directories(sessions);
        for (const char* name : {"Practice1.CDR", "Qualifying.CDR", "Final.CDR"})
            std::filesystem::copy_file(std::filesystem::path(KORVANE_SAMPLES_DIR) / name, sessions / name);
        if (withSettings) {
            TestSupport::WriteSettings(folder.Path(), sessions);
        }
        Platform::SetMessageHandler([this](MessageIcon icon, const QString& text, const QString& title) {
            boxes.push_back({icon, text, title});
        });
        // Hands out the queued paths in order, one for each prompt. With an empty queue it returns
        // an empty QString.
        Platform::SetOpenFileHandler([this](const QString&) {
            if (filesToOpen.empty())
                return QString();
            const QString next = QString::fromStdString(filesToOpen.front().string());
            filesToOpen.pop_front();
            return next;
        });
        window = std::make_unique<frmEnvironmentMDI>(folder.Path());
        window->Start();
    }

    // The window is destroyed first, while the handlers still point into this fixture. Only then
    // are the handlers cleared, so no later test calls lambdas that capture a destroyed fixture.
    ~EnvironmentFixture() {
        window.reset();
        Platform::SetMessageHandler({});
        Platform::SetOpenFileHandler({});
    }

    frmEnvironment& Panel() { return *window->Panel(); }
    CEnvironment& Environment() { return *Panel().clsEnvironment; }

    // Loads a sample through "Load Session".
    void Load(const std::string& name) {
        // The click runs the whole load, including any lap dialogs, which the answers below
        // handle.
        filesToOpen.push_back(sessions / name);
        Panel().cmdLoadData->click();
    }

    // Reads the texts of every row in the list, in list order.
    static QStringList Entries(const CListBox& list) {
        QStringList entries;
        for (int i = 0; i < list.ListCount(); ++i)
            entries << QString::fromStdString(list.List(i));
        return entries;
    }
    static QStringList Entries(const LapListModel& laps) {
        QStringList entries;
        for (const std::string& text : laps.Texts())
            entries << QString::fromStdString(text);
        return entries;
    }
    static QStringList Selected(const CListBox& list) {
        std::vector<std::string> selected;
        // CListManager collects the texts of the selected rows into selected.
        CListManager().ListBoxSelectedItems(list, selected);
        QStringList result;
        for (const auto& entry : selected)
            result << QString::fromStdString(entry);
        return result;
    }

    TestSupport::ScratchFolder folder;
    std::filesystem::path sessions;
    std::unique_ptr<frmEnvironmentMDI> window;
    std::deque<std::filesystem::path> filesToOpen;
    std::vector<Box> boxes;
    // These three times, together with startRowEntry 106, are what the file check in
    // tst_Environment expects: "LapTimes=14.92 15.41 14.94 " and "LapsStartRow=106".
    std::vector<std::string> lapTimesToType{"14.92", "15.41", "14.94"};
    // Index of the row selected in the start row list before Save.
    int startRowEntry = 106;
    bool selectorAddsAll = true;
    bool selectorCancels = false;
    // Each counter goes up once every time its dialog is answered. Tests use them to prove whether
    // a load asked anything.
    int lapTimesShown = 0;
    int startRowShown = 0;
    int selectorShown = 0;

    // Lap times: type the queued ones, then OK. Start row: save the queued entry. Laps selector:
    // display every lap (or cancel). A test may answer one of them its own way (Set).
    TestSupport::ModalAnswer<frmLapTimes> lapTimesAnswer{[this](frmLapTimes& dialog) {
        // The answers capture this and read the fields when the dialog shows, so a field changed
        // between loads takes effect at the next load.
        for (const auto& time : lapTimesToType) {
            QTest::keyClicks(dialog.txtNewLap, QString::fromStdString(time));
            QTest::keyClick(dialog.txtNewLap, Qt::Key_Return);
        }
        ++lapTimesShown;
        dialog.cmdOK->click();
    }};
    TestSupport::ModalAnswer<frmLapsStartRow> startRowAnswer{[this](frmLapsStartRow& dialog) {
        ++startRowShown;
        CListManager().SelectListItem(*dialog.lstSelectStartRow, startRowEntry);
        dialog.cmdSaveLapsStart->click();
    }};
    TestSupport::ModalAnswer<frmLapsSelector> selectorAnswer{[this](frmLapsSelector& dialog) {
        ++selectorShown;
        // Add All is pressed only while it is enabled. selectorCancels then chooses Cancel over
        // OK.
        if (selectorAddsAll && dialog.cmdAddAllLaps->isEnabled())
            dialog.cmdAddAllLaps->click();
        (selectorCancels ? dialog.cmdCancel : dialog.cmdOK)->click();
    }};
};
