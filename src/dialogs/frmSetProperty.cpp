/*
 * A modal dialog that asks for one property value, either by choosing a list entry (stored as its
 * 1-based position, as text) or by typing into a text box. SetReturnValue seeds PropertyValue_ and
 * the visible control, and DisplayDialog focuses the visible control and runs the window. Save
 * copies the visible control back into PropertyValue_, with the text box taking precedence, so
 * Cancel returns the seeded value. An event filter on the list's viewport turns a mouse press on
 * an entry into a line-width preview on the chart. Most handlers run through Guarded under their
 * name.
 */
#include "dialogs/frmSetProperty.h"

#include "dialogs/CListBox.h"
#include "dialogs/DialogControls.h"
#include "graphs/CChartControl.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

using DialogControls::Button;

// Where and how big the window is each time it is loaded, in twips.
constexpr int WindowLeft = 3000;
constexpr int WindowTop = 3000;
constexpr int WindowWidth = 6300;
constexpr int WindowHeight = 3900;
// Fixed size of the preview chart, in twips.
constexpr int PreviewWidth = 2900;
constexpr int PreviewHeight = 2100;

// The list position (from 0) that a value names: a plain whole number from 1 to `count`, written
// as the dialog itself writes it. A leading zero, a sign or blanks make it no position, as they
// do for the stored graph type, which is compared as whole text.
std::optional<int> PositionNamed(const std::string& value, int count) {
    // Nine digits at most keeps std::stoi within int, since 999999999 fits. Rejecting a leading
    // zero also rules out "0", so any number that gets through is at least 1.
    if (value.empty() || value.size() > 9 || value.front() == '0')
        return std::nullopt;
    if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int number = std::stoi(value);
    // For five entries, "3" gives position 2, while "9" gives nothing.
    if (number > count)
        return std::nullopt;
    return number - 1;
}

} // namespace

// MSWindowsFixedSizeDialogHint and the setFixedSize call in Load keep the window from being
// resized.
frmSetProperty::frmSetProperty(QWidget* parent)
    : CDialogBase("frmSetProperty",
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint,
                  parent) {
    setWindowTitle(QStringLiteral("Set Property"));
    setModal(true);
}

frmSetProperty::~frmSetProperty() = default;

void frmSetProperty::SetReturnValue(const std::string& vData) {
    // An empty value is still stored, so DisplayDialog returns it, but it leaves the controls
    // untouched and does not load the window.
    PropertyValue_ = vData;
    if (vData.empty())
        return;
    Guarded("SetReturnValue", [this, &vData] {
        EnsureLoaded();
        txtPropertyValue->setText(TextCodec::FromFileText(vData));
        // The list's visibility, set by the caller, is what marks list mode.
        if (lstPropertyValue->isHidden())
            return;
        // An earlier selection is dropped first, so a value that names nothing leaves no entry
        // chosen.
        lstPropertyValue->clearSelection();
        if (const auto position = PositionNamed(vData, lstPropertyValue->ListCount())) {
            lstPropertyValue->Selected(*position, true);
            lstPropertyValue->scrollToItem(lstPropertyValue->item(*position));
        } else {
            // Clearing the current row as well leaves no entry marked as current.
            lstPropertyValue->setCurrentRow(-1);
        }
    });
}

std::string frmSetProperty::DisplayDialog() {
    EnsureLoaded();
    // If the caller showed both controls, the text box gets the focus.
    if (!txtPropertyValue->isHidden())
        txtPropertyValue->setFocus();
    else if (!lstPropertyValue->isHidden())
        lstPropertyValue->setFocus();
    RunModal(); // Save stores the value before it closes the window
    // Returned however the window closed. After Cancel or the close box it is the value
    // SetReturnValue stored.
    return PropertyValue_;
}

void frmSetProperty::Load(QWidget& body) {
    BuildControls(body);
    // Position and size are applied again on every load, converting twips to pixels.
    move(Twips::ToPixelsX(WindowLeft), Twips::ToPixelsY(WindowTop));
    setFixedSize(Twips::ToPixelsX(WindowWidth), Twips::ToPixelsY(WindowHeight));
    // A mnemonic in the property name the caller sets moves focus to the list.
    lblPropertyName->setBuddy(lstPropertyValue);
    lstPropertyValue->setAccessibleName(QStringLiteral("Values"));
    txtPropertyValue->setAccessibleName(QStringLiteral("Value"));
    MSChart1->setAccessibleName(QStringLiteral("Preview chart"));
}

void frmSetProperty::BuildControls(QWidget& body) {
    Frame1 = new QGroupBox(QStringLiteral("Set value for property"), &body);
    lblPropertyName = new QLabel(Frame1);
    QFont bold = lblPropertyName->font();
    bold.setBold(true);
    lblPropertyName->setFont(bold);

    lstPropertyValue = new CListBox(Frame1);
    // With single selection, Save reads at most one position.
    lstPropertyValue->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPropertyValue->hide();
    // Mouse presses arrive at the list's viewport, not the list widget itself, so the filter sits
    // on the viewport.
    lstPropertyValue->viewport()->installEventFilter(this);
    txtPropertyValue = new QLineEdit(Frame1);
    txtPropertyValue->hide();
    MSChart1 = new CChartControl(Frame1);
    MSChart1->setFixedSize(Twips::ToPixelsX(PreviewWidth), Twips::ToPixelsY(PreviewHeight));
    MSChart1->hide();

    auto* valueColumn = new QVBoxLayout;
    valueColumn->addWidget(lstPropertyValue, 1);
    valueColumn->addWidget(txtPropertyValue);
    valueColumn->addStretch(0);
    auto* frameLayout = new QGridLayout(Frame1);
    frameLayout->addWidget(lblPropertyName, 0, 0, 1, 2);
    frameLayout->addLayout(valueColumn, 1, 0);
    frameLayout->addWidget(MSChart1, 1, 1, Qt::AlignTop);
    frameLayout->setRowStretch(1, 1);
    frameLayout->setColumnStretch(0, 1);

    cmdCancel = Button(QStringLiteral("Cancel"), &body);
    cmdSave = Button(QStringLiteral("Save"), &body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSave);

    auto* bodyLayout = new QVBoxLayout(&body);
    bodyLayout->addWidget(Frame1, 1);
    bodyLayout->addLayout(buttons);

    // Save runs guarded; Cancel only closes.
    connect(cmdSave, &QPushButton::clicked, this,
            [this] { Guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(txtPropertyValue, &QLineEdit::returnPressed, this,
            [this] { Guarded("txtPropertyValue_KeyPress", [this] { txtPropertyValue_KeyPress(); }); });
}

bool frmSetProperty::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && lstPropertyValue &&
        watched == lstPropertyValue->viewport()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The row is -1 when the press misses every entry.
        const int position = lstPropertyValue->indexAt(press->position().toPoint()).row();
        Guarded("lstPropertyValue_MouseDown", [this, position] { lstPropertyValue_MouseDown(position); });
    }
    // The press is passed on rather than consumed, so the list still selects the entry.
    return QDialog::eventFilter(watched, event);
}

void frmSetProperty::cmdSave_Click() {
    if (!txtPropertyValue->isHidden()) {
        // Text mode wins when both controls are visible; the text is converted back to the file
        // encoding.
        PropertyValue_ = TextCodec::ToFileText(txtPropertyValue->text());
    } else if (!lstPropertyValue->isHidden()) {
        // With no entry selected (the stored value names none) Save keeps that value, as Cancel
        // does: "0" would be stored as a setting no entry stands for.
        const std::vector<int> selected = lstPropertyValue->SelectedPositions();
        if (!selected.empty())
            PropertyValue_ = std::to_string(selected.front() + 1);
    }
    // Closing unloads the window; PropertyValue_ survives it.
    close();
}

void frmSetProperty::txtPropertyValue_KeyPress() {
    // Enter in an empty box does nothing, and the window stays open.
    if (!txtPropertyValue->text().isEmpty())
        cmdSave_Click();
}

// Pen widths count tenths of a pixel: the entries "1" to "5" preview the widths 20 to 60.
void frmSetProperty::lstPropertyValue_MouseDown(int position) {
    // Nothing is previewed for a press below the last entry or when the caller left the chart
    // hidden.
    if (position < 0 || MSChart1->isHidden())
        return;
    const int width = 10 * position + 20;
    // Series are numbered from 1, and every series gets the same width.
    for (int series = 1; series <= MSChart1->SeriesCount(); ++series)
        MSChart1->SeriesPenWidth(series, width);
}
