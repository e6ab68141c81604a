/*
 * Builds the cursor readout panel: a bold title label above a tree widget used as a flat table,
 * with one row per series. Show writes the title from the cursor keys and fills the table. It
 * rebuilds the columns only on its first call or when the number of cursors changes, and otherwise
 * reuses the existing items. OverDistance and OverRows only set state that the next Show reads, so
 * they take effect from that call. Number and the local Key helper both format with the system
 * locale and leave out the group separator.
 */
#include "graphs/ChartReadout.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Draws a 12-pixel square of the series colour with a dark grey outline. Drawing the rectangle
// from 0 to 11 keeps the outline inside the pixmap. An invalid colour shows grey.
QIcon Swatch(const QColor& colour) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(colour.isValid() ? colour : QColor(Qt::gray));
    painter.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

// Formats a cursor key with a unit: 12.3456 with 2 decimals over distance reads "12.35 m", with
// the locale's decimal sign.
QString Key(double key, int decimals, bool metres) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(key, 'f', decimals) + (metres ? QStringLiteral(" m") : QStringLiteral(" s"));
}

} // namespace

ChartReadout::ChartReadout(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), table_(new QTreeWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setWordWrap(true);
    title_->setAccessibleName(QStringLiteral("Cursor time"));
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setAccessibleName(QStringLiteral("Cursor readout"));
    table_->header()->setAccessibleName(QStringLiteral("Cursor readout columns"));
    table_->header()->setStretchLastSection(false);
    QFont small = table_->font();
    // One point smaller than the widget font, but never below 7 points.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    table_->setFont(small);
    layout->addWidget(title_);
    layout->addWidget(table_, 1);
}

QString ChartReadout::Number(std::optional<double> value) {
    if (!value)
        return QStringLiteral("–");
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(*value, 'f', 3);
    const QChar point = locale.decimalPoint().at(0);
    // Trailing zeros are trimmed only when the text has a decimal sign, so 100 keeps its zeros.
    // For example, 2.500 becomes 2.5 and 3.000 becomes 3.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    // A value that rounds to zero from below, such as -0.0004, prints as "-0.000". That is trimmed
    // to "-0" and then shown as 0.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

void ChartReadout::Show(double first, std::optional<double> second, const std::vector<ChartReadoutRow>& rows,
                        int timeDecimals) {
    const bool two = second.has_value();
    const bool m = overDistance_;
    if (firstRow_) {
        // Row numbers come from the rounded key, so with firstRow 10 the key 3 reads row 12. The
        // row difference is the rounded difference of the two keys.
        const auto row = [this](double key) { return QString::number(std::llround(key) - 1 + *firstRow_); };
        title_->setText(
            two ? QStringLiteral("Cursor 1: row %1   Cursor 2: row %2   Δ: %3 rows")
                      .arg(row(first), row(*second), QString::number(std::llround(*second - first)))
                : QStringLiteral("Row: ") + row(first));
    } else if (two)
        title_->setText(QStringLiteral("Cursor 1: %1   Cursor 2: %2   %3: %4")
                            .arg(Key(first, timeDecimals, m), Key(*second, timeDecimals, m),
                                 m ? QStringLiteral("Δd") : QStringLiteral("Δt"),
                                 Key(*second - first, timeDecimals, m)));
    else
        title_->setText((m ? QStringLiteral("Distance: ") : QStringLiteral("Time: ")) +
                        Key(first, timeDecimals, m));
    // clear() drops every item. After a change in the number of cursors, all rows are therefore
    // created anew for the new column count.
    if (!headed_ || two != twoCursors_) {
        headed_ = true;
        twoCursors_ = two;
        table_->clear();
        table_->setColumnCount(two ? 8 : 3);
        // Short heads for the eight columns of two cursors: the title names the cursors.
        table_->setHeaderLabels(
            two ? QStringList{QStringLiteral("Lap"), QStringLiteral("Channel"), QStringLiteral("At 1"),
                              QStringLiteral("At 2"), QStringLiteral("Δ"), QStringLiteral("Min"),
                              QStringLiteral("Max"), QStringLiteral("Mean")}
                : QStringList{QStringLiteral("Lap"), QStringLiteral("Channel"), QStringLiteral("Value")});
    }
    // Items are kept from one step to the next: a cursor step only changes their texts.
    while (table_->topLevelItemCount() > static_cast<int>(rows.size()))
        delete table_->takeTopLevelItem(table_->topLevelItemCount() - 1);
    while (table_->topLevelItemCount() < static_cast<int>(rows.size())) {
        auto* item = new QTreeWidgetItem(table_);
        // Right alignment for the value columns is set only when an item is created. This suffices
        // because every change of column count clears the table first.
        for (int column = 2; column < table_->columnCount(); ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ChartReadoutRow& row = rows[i];
        QTreeWidgetItem* item = table_->topLevelItem(static_cast<int>(i));
        // The colour is stored in the item's UserRole. The swatch icon is redrawn only when the
        // lap text or that colour differs from the row's, so a plain cursor step leaves icons
        // alone.
        if (item->text(0) != row.lap || item->data(0, Qt::UserRole).value<QColor>() != row.colour) {
            item->setText(0, row.lap);
            item->setIcon(0, Swatch(row.colour));
            item->setData(0, Qt::UserRole, row.colour);
        }
        item->setText(1, row.channel);
        item->setText(2, Number(row.reading.first));
        if (!two)
            continue;
        item->setText(3, Number(row.reading.second));
        // The change is the second value minus the first, and it shows only when both exist.
        const std::optional<double> change =
            row.reading.first && row.reading.second
                ? std::optional<double>(*row.reading.second - *row.reading.first)
                : std::nullopt;
        item->setText(4, Number(change));
        item->setText(5, Number(row.reading.low));
        item->setText(6, Number(row.reading.high));
        item->setText(7, Number(row.reading.mean));
    }
    // Every column is fitted to its new texts on each call, because any value may have grown or
    // shrunk.
    for (int column = 0; column < table_->columnCount(); ++column)
        table_->resizeColumnToContents(column);
}
