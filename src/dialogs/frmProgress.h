#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The progress window: a file label and a progress bar. CProgressManager creates it (loads it),
// places it in the main window's child window area and drives it; the window has no close,
// minimize or maximize button of its own.
class frmProgress : public QWidget {
    Q_OBJECT
public:
    // Size of the window when it is loaded, in twips.
    static constexpr int WindowWidth = 6450;
    static constexpr int WindowHeight = 2100;
    // What the window shows when it is loaded.
    static constexpr const char* InitialCaption = "Loading Data...";
    static constexpr const char* InitialLabel = "File:";
    static constexpr const char* InitialFilename = "Filename";
    static constexpr int InitialMin = 0;
    static constexpr int InitialMax = 100;

    explicit frmProgress(QWidget* parent = nullptr);

    // The bar's scrolling style: smooth draws one solid bar, the standard style draws it as
    // separate blocks.
    bool Smooth() const { return smooth_; }
    void Smooth(bool smooth);

    QLabel* lblPrefix = nullptr;
    QLabel* lblFilename = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

private:
    bool smooth_ = false;
};
