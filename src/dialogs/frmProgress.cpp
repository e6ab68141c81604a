/*
 * Builds a small progress window: a bold prefix label beside a filename label, above a progress
 * bar with its percentage text hidden. The constructor sets the initial caption, texts and range,
 * and then calls Smooth, which switches the bar between one solid fill and separate blocks.
 */
#include "dialogs/frmProgress.h"

#include "platform/TextCodec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Qt's bars are all smooth: the standard style is drawn as blocks with a style sheet. Both styles
// use the same frame, so switching changes only the chunk.
const QString BarFrame = QStringLiteral("QProgressBar { border: 1px solid #808080; background: #ffffff; }");
const QString SmoothChunk = QStringLiteral("QProgressBar::chunk { background: #000080; }");
const QString BlockChunk =
    QStringLiteral("QProgressBar::chunk { background: #000080; width: 8px; margin: 1px; }");

} // namespace

frmProgress::frmProgress(QWidget* parent) : QWidget(parent) {
    setWindowTitle(TextCodec::FromAscii(InitialCaption));

    lblPrefix = new QLabel(TextCodec::FromAscii(InitialLabel), this);
    QFont bold = lblPrefix->font();
    bold.setBold(true);
    lblPrefix->setFont(bold);
    lblFilename = new QLabel(TextCodec::FromAscii(InitialFilename), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setOrientation(Qt::Horizontal);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(InitialMin, InitialMax);
    ProgressBar1->setValue(InitialMin);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(lblPrefix);
    // Stretch factor 1 gives the filename all spare width, so the prefix keeps its natural size.
    fileRow->addWidget(lblFilename, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(ProgressBar1);
    // The trailing stretch keeps both rows at the top when the window is taller than they need.
    layout->addStretch(1);

    // The bar has no style sheet until this call, so it starts drawn as blocks.
    Smooth(false);
}

void frmProgress::Smooth(bool smooth) {
    smooth_ = smooth;
    // Each call replaces the whole sheet, so the frame is applied again along with the chosen
    // chunk.
    ProgressBar1->setStyleSheet(BarFrame + (smooth ? SmoothChunk : BlockChunk));
}
