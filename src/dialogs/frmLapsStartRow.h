#pragma once

#include "analysis/LapDetection.h"
#include "dialogs/CDialogBase.h"
#include "dialogs/CRowList.h"
#include "platform/WorkerThread.h"
#include "session/SessionLinks.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CChartControl;
class ChartValues;
class CLap;
class QCPItemStraightLine;
class QCPItemText;
class QGroupBox;
class QLabel;
class QPushButton;
class QResizeEvent;
class QWidget;

// The laps start row dialog: the RPM values of one session shown as a chart and as a numbered
// list of rows, kept in step; the user picks the row at which lap 1 begins. List position k is
// chart point k + 1 and session row data start row + k.
//
// A session of any length is shown whole: the values are read once per opening (single
// precision, half the memory), the chart draws them through its block spans, and the list makes
// the texts of the rows in sight only, read back from the session's lines.
//
// Its fields outlive the window: filling the dialog loads it, and Save, Cancel or the close box
// unload it.
//
// The session hands no graph object over (it has none), so the dialog holds none.
class frmLapsStartRow : public CDialogBase, public ILapsStartRowDialog {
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
    void DetectionSource(const std::string& speedChannel) override { speedChannel_ = speedChannel; }

    // Draws the RPM values from the data start row on against the row labels 1..n.
    void UpdateGraphDisplay();
    // Lays the frame, the list, the Cancel button and the chart out for the window's size.
    void ResizeMe();

    std::int32_t StartRow() const { return StartRow_; }
    std::int32_t DataStartRow() const { return dataStartRow_; }
    const std::vector<std::string>& ChartChannels() const { return ChartChannels_; }
    // While set, the chart's point notifications are ignored (the dialog itself selects a point).
    bool SelectingFromList() const { return SelectingFromList_; }
    void SelectingFromList(bool value) { SelectingFromList_ = value; }

    // The controls; null while the window is not loaded.
    QPointer<QLabel> Label2;
    QPointer<QLabel> Label1;
    QPointer<QGroupBox> frameDataList;
    QPointer<CRowList> lstSelectStartRow;
    QPointer<QPushButton> cmdSaveLapsStart;
    QPointer<QPushButton> cmdCancel;
    QPointer<QPushButton> cmdUseDetected;
    QPointer<QLabel> lblFirstRowNote; // that entry 0 can be saved, and how the file keeps it
    QPointer<CChartControl> MSChart1;

    // From how many rows on the values are read on a thread of their own (about a tenth of a
    // second of reading), the window showing meanwhile.
    static constexpr std::size_t DefaultBackgroundRows = 300'000;
    void BackgroundRows(std::size_t rows) { backgroundRows_ = rows; }

    // The list position of the row proposed from the signal, once looked for; -1 when none.
    std::optional<int> DetectedPosition() const { return detectedPosition_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Load(QWidget& body) override;
    void Unloaded() override;
    void BuildControls(QWidget& body);

    // The RPM channel of a lap from its start row on: the values, and the row of each (kept only
    // when they are not consecutive rows), so the list can read an entry's text back when shown.
    struct RowValues {
        std::shared_ptr<const CLap> lap;
        std::shared_ptr<std::vector<float>> values = std::make_shared<std::vector<float>>();
        bool hasSlot = false; // the start row lies within the lap: GetChannel gives a slot at least
        int field = -1;
        std::size_t firstRow = 0;
        std::shared_ptr<std::vector<std::uint32_t>> rows; // none: row firstRow + k
        // What the chart draws the values through, built where they were read.
        std::shared_ptr<const ChartValues> drawn;
    };
    // Reads `channel` of a lap from its start row on (lap 0 from the data start row); touches
    // nothing but the lap, so a copy of it may be read on another thread. `lap` of the result is
    // left for the caller.
    static RowValues ReadRows(const CLap& lap, const std::string& channel);
    RowValues ReadRows(const std::shared_ptr<CLap>& lap) const;

    void ShowLapsStartRowForm(const LapCollection& cllLaps);
    // The values are read: the list, the chart, the start row selected, and the search for the
    // start of lap 1.
    void ShowRows(RowValues read);
    void FillRowList();
    void MSChart1_PointSelected(int dataPoint);
    void MSChart1_CursorMoved(double key);
    void SelectChartPointFromList();
    void cmdSaveLapsStart_Click();
    void cmdCancel_Click() { close(); }
    // Looks for the start of lap 1 in the signal, marks it on the chart and offers it; runs once
    // the window shows, on the worker, so a long session does not hold the window back.
    void DetectStartRow();
    struct StartFound {
        std::string channel;
        LapDetection::Detection detection;
        std::optional<std::size_t> line; // the session line lap 1 begins at
    };
    void StartRowFound(const StartFound& found);
    void MarkDetectedRow();
    void cmdUseDetected_Click();
    // The list position that stands for the start row; -1 when it has none.
    int StartRowPosition() const;

    std::int32_t StartRow_ = 0;
    std::int32_t dataStartRow_ = 0;
    std::vector<std::string> ChartChannels_{"RPM"};
    std::optional<LapCollection> laps_;
    std::optional<RowValues> rowValues_; // read at the last filling, while the window is loaded
    bool SelectingFromList_ = false;
    std::string speedChannel_ = "Speed";
    std::optional<int> detectedPosition_;
    QPointer<QCPItemStraightLine> detectedLine_;
    QPointer<QCPItemText> detectedLabel_;
    std::size_t backgroundRows_ = DefaultBackgroundRows;
    int reading_ = 0; // the reading whose values are awaited; others are dropped
    bool detecting_ = false;
    bool busy_ = false;
    // Last: it goes first, waiting for a reading under way and dropping its values.
    WorkerThread worker_;
};
