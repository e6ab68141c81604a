#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CListBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The laps selector: which laps the environment panel offers in its laps list, and in which
// order. The laps not offered ("All Session Laps:") and the offered ones ("Displayed:") stand
// side by side; the user moves laps between them and orders the displayed ones.
//
// One object serves the whole run; its result outlives the window. The controls exist only while
// the window is loaded: filling the dialog loads it, and OK, Cancel or the close box unload it.
class frmLapsSelector : public QDialog {
    Q_OBJECT
public:
    explicit frmLapsSelector(QWidget* parent = nullptr);
    ~frmLapsSelector() override;

    // Both arrays are list copies (from 0; an empty list is one empty text): the laps offered
    // now, and all laps of all sessions. Runs the window modally and returns the offered laps in
    // the same layout: the Displayed list after OK, the laps passed in after Cancel or the close
    // box.
    std::vector<std::string> DisplayDialog(const std::vector<std::string>& arsDisplayedListItems,
                                           const std::vector<std::string>& arsAllAvailableListItems);

    const std::vector<std::string>& Result() const { return arsResult_; }
    bool IsLoaded() const { return lstAllAvailableLaps != nullptr; }

    // Runs right after the window is shown by DisplayDialog, inside its modal loop: tests click
    // and close the dialog from here.
    static inline std::function<void(frmLapsSelector&)> OnShown;

    // The controls; null while the window is not loaded.
    QLabel* Label1 = nullptr;
    QGroupBox* frameLapsLists = nullptr;
    QLabel* Label4 = nullptr;
    CListBox* lstAllAvailableLaps = nullptr;
    QPushButton* cmdAddLaps = nullptr;
    QPushButton* cmdAddAllLaps = nullptr;
    QPushButton* cmdRemoveLaps = nullptr;
    QPushButton* cmdRemoveAllLaps = nullptr;
    QPushButton* cmdMoveUp = nullptr;
    QPushButton* cmdMoveDown = nullptr;
    QLabel* Label3 = nullptr;
    CListBox* lstDisplayedLaps = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void EnsureLoaded();
    void Load();
    void Unload();
    void BuildControls();

    void lstAllAvailableLaps_Click();
    void lstDisplayedLaps_Click();
    void cmdAddLaps_Click();
    void cmdRemoveLaps_Click();
    void cmdAddAllLaps_Click();
    void cmdRemoveAllLaps_Click();
    void cmdMoveUp_Click();
    void cmdMoveDown_Click();
    void cmdOK_Click();
    void cmdCancel_Click() { close(); }

    // Appends the texts to the receiving list, then removes them from the giving list by text.
    static void MoveLaps(CListBox& from, CListBox& to, const std::vector<std::string>& laps);
    // Runs a handler so that no failure reaches the event loop.
    void Guarded(const char* operation, const std::function<void()>& handler);

    std::vector<std::string> arsResult_;
    QWidget* body_ = nullptr; // owns every control while the window is loaded
};
