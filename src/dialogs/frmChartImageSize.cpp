/*
 * Asks for a picture size with two pixel spin boxes and OK and Cancel. Both boxes are limited to
 * Smallest through Largest and start from the given size clamped into that range, so an initial 30
 * by 12000 shows as 50 by 10000. Ask runs the dialog modally and reads the boxes only after OK.
 */
#include "dialogs/frmChartImageSize.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>

frmChartImageSize::frmChartImageSize(QSize initial, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChartImageSize"));
    setWindowTitle(QStringLiteral("Export Chart"));
    auto* layout = new QFormLayout(this);
    const auto box = [this](int value) {
        auto* spin = new QSpinBox(this);
        spin->setRange(Smallest, Largest);
        spin->setSuffix(QStringLiteral(" px"));
        // The value is clamped before it is set, so the box never starts outside its range.
        spin->setValue(std::clamp(value, Smallest, Largest));
        return spin;
    };
    txtWidth = box(initial.width());
    txtHeight = box(initial.height());
    layout->addRow(QStringLiteral("&Width:"), txtWidth);
    layout->addRow(QStringLiteral("&Height:"), txtHeight);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<QSize> frmChartImageSize::Ask() {
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // Both values stay within the spin boxes' range, so the size returned is never below Smallest
    // or above Largest.
    return QSize(txtWidth->value(), txtHeight->value());
}
