#pragma once

#include "session/SessionLinks.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CChartControl;
class CListBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QResizeEvent;
class QWidget;

// The laps start row dialog: the RPM values of one session shown as a chart and as a numbered
// list of rows, kept in step; the user picks the row at which lap 1 begins. List position k is
// chart point k + 1 and session row data start row + k.
//
// One object serves the whole run; its fields outlive the window. The controls exist only while
// the window is loaded: filling the dialog loads it, and Save, Cancel or the close box unload it.
//
// The session hands no graph object over (it has none), so the dialog holds none.
class frmLapsStartRow : public QDialog, public ILapsStartRowDialog {
    Q_OBJECT
public:
    explicit frmLapsStartRow(QWidget* parent = nullptr);
    ~frmLapsStartRow() override;

    // Fills list and chart from lap 0 (laps.Item(1)), runs the window modally and, after it has
    // closed, returns the saved row: data start row + the selected entry's position, or
    // lLapsStartRow when Save found no entry selected. Cancel and the close box return nothing.
    // The channel names are not used: the chart always shows RPM.
    std::optional<std::int32_t> DisplayDialog(const LapCollection& cllLaps,
                                              const std::vector<std::string>& arsChannelNames,
                                              std::int32_t lLapsStartRow,
                                              std::int32_t lDataStartRow) override;

    // Draws the RPM values from the data start row on against the row labels 1..n. A channel of
    // more than 32767 values does not fit the chart: the failure is reported and the list stays.
    void UpdateGraphDisplay();
    // Lays the frame, the list, the Cancel button and the chart out for the window's size.
    void ResizeMe();

    std::int32_t StartRow() const { return StartRow_; }
    std::int32_t DataStartRow() const { return dataStartRow_; }
    const std::vector<std::string>& ChartChannels() const { return ChartChannels_; }
    // While set, the chart's point notifications are ignored (the dialog itself selects a point).
    bool SelectingFromList() const { return SelectingFromList_; }
    void SelectingFromList(bool value) { SelectingFromList_ = value; }
    bool IsLoaded() const { return lstSelectStartRow != nullptr; }

    // Runs right after the window is shown by DisplayDialog, inside its modal loop: tests click
    // and close the dialog from here.
    static inline std::function<void(frmLapsStartRow&)> OnShown;

    // The controls; null while the window is not loaded.
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* frameDataList = nullptr;
    CListBox* lstSelectStartRow = nullptr;
    QPushButton* cmdSaveLapsStart = nullptr;
    QPushButton* cmdCancel = nullptr;
    CChartControl* MSChart1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void EnsureLoaded();
    void Load();
    void Unload();
    void BuildControls();

    void ShowLapsStartRowForm(const LapCollection& cllLaps);
    void FillRowList(const std::vector<std::string_view>& values);
    void MSChart1_PointSelected(int dataPoint);
    void SelectChartPointFromList();
    void cmdSaveLapsStart_Click();
    void cmdCancel_Click() { close(); }
    // The list position that stands for the start row; -1 when it has none.
    int StartRowPosition() const;
    // Runs a handler so that no failure reaches the event loop.
    void Guarded(const char* operation, const std::function<void()>& handler);

    std::int32_t StartRow_ = 0;
    std::int32_t dataStartRow_ = 0;
    std::vector<std::string> ChartChannels_{"RPM"};
    std::optional<LapCollection> laps_;
    bool SelectingFromList_ = false;
    QWidget* body_ = nullptr; // owns every control while the window is loaded
};
