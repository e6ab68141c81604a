#include "graphs/CChartWindow.h"

#include "graphs/CChartControl.h"
#include "graphs/IGraphHost.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>

#include <exception>

CChartWindow::CChartWindow(IGraphHost& host, CGraphManager* manager, const QString& designCaption,
                           int clientWidthTwips, int clientHeightTwips)
    : QMdiSubWindow(nullptr), host_(host), manager_(manager) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    setWindowTitle(designCaption);
    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    setWidget(client);
    client->resize(Twips::ToPixelsX(clientWidthTwips), Twips::ToPixelsY(clientHeightTwips));
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { ReportActive(); });
}

CChartWindow::~CChartWindow() = default;

void CChartWindow::BuildControls(Place chart, Place label, Place value, bool boxesDisabled) {
    QWidget* client = widget();
    chart_ = new CChartControl(client);
    chart_->ShowNothing(); // a chart window starts empty, not with the control's sample data
    chart_->setGeometry(Twips::ToPixelsX(chart.left), Twips::ToPixelsY(chart.top),
                        Twips::ToPixelsX(chart.width), Twips::ToPixelsY(chart.height));
    auto makeBox = [&](const Place& place, const QString& text) {
        auto* box = new QLineEdit(text, client);
        box->setFrame(false);
        box->setTextMargins(0, 0, 0, 0);
        QFont font = box->font();
        font.setPointSizeF(8.25);
        box->setFont(font);
        box->setCursorPosition(0); // show the start of the text, not its end
        if (boxesDisabled)
            box->setEnabled(false);
        else
            box->setReadOnly(true);
        box->setGeometry(Twips::ToPixelsX(place.left), Twips::ToPixelsY(place.top),
                         Twips::ToPixelsX(place.width), Twips::ToPixelsY(place.height));
        box->raise(); // the boxes lie over the chart's bottom strip
        return box;
    };
    valueLabel_ = makeBox(label, QStringLiteral("Seconds:"));
    valueBox_ = makeBox(value, QString());
    // The time of the point, as the X axis gives it.
    connect(chart_, &CChartControl::PointSelected, this, [this](int series, int dataPoint, int, int*) {
        try {
            valueBox_->setText(chart_->DataPointLabel(series, dataPoint));
            // Over distance the point stands at metres.
            valueLabel_->setText(chart_->AxisTitle(0) == QStringLiteral("Metres")
                                     ? QStringLiteral("Metres:")
                                     : QStringLiteral("Seconds:"));
        } catch (const std::exception&) {
            valueBox_->clear(); // a point the chart does not have has no time
        }
    });
}

void CChartWindow::EnsureLoaded() {
    if (loaded_)
        return;
    loaded_ = true;
    if (QMdiArea* area = host_.MdiArea())
        area->addSubWindow(this);
    PlaceOnLoading();
}

void CChartWindow::Show() {
    EnsureLoaded();
    show();
}

void CChartWindow::Hide() {
    hide();
}

QString CChartWindow::Caption() const {
    return windowTitle();
}

void CChartWindow::Caption(const QString& caption) {
    EnsureLoaded();
    setWindowTitle(caption);
    // What a screen reader announces for the chart: "Graph 1", "Traction Circle 1".
    QString spoken = caption;
    spoken.replace(QStringLiteral(" - "), QStringLiteral(" "));
    if (chart_)
        chart_->setAccessibleName(spoken);
}

void CChartWindow::SetGraphNumber(std::int16_t number) {
    graphNumber_ = number;
    Caption(CaptionPrefixOfKind() + QString::number(number));
}

int CChartWindow::OuterToClientY(int outerPixels) const {
    const QWidget* client = widget();
    return outerPixels - (client ? client->geometry().top() : 0);
}

void CChartWindow::ResizeMe() {
    // Outer width W and height H: the boxes sit 900 twips above the outer bottom edge; the chart
    // fills the window from its top-left corner down to them, so they never cover its axis.
    const int outerHeight = Height();
    const int boxTop = OuterToClientY(Twips::ToPixelsY(outerHeight - 900));
    chart_->setGeometry(0, 0, widget()->width(), std::max(0, boxTop));
    for (QLineEdit* box : {valueLabel_, valueBox_}) {
        box->move(box->x(), std::max(0, boxTop));
        box->raise();
    }
}

int CChartWindow::Top() const {
    return Twips::FromPixelsY(geometry().top());
}
void CChartWindow::Top(int twips) {
    EnsureLoaded();
    move(x(), Twips::ToPixelsY(twips));
}
int CChartWindow::Left() const {
    return Twips::FromPixelsX(geometry().left());
}
void CChartWindow::Left(int twips) {
    EnsureLoaded();
    move(Twips::ToPixelsX(twips), y());
}
int CChartWindow::Width() const {
    return Twips::FromPixelsX(frameGeometry().width());
}
void CChartWindow::Width(int twips) {
    EnsureLoaded();
    resize(Twips::ToPixelsX(twips), height());
}
int CChartWindow::Height() const {
    return Twips::FromPixelsY(frameGeometry().height());
}
void CChartWindow::Height(int twips) {
    EnsureLoaded();
    resize(width(), Twips::ToPixelsY(twips));
}

void CChartWindow::CloseWindow() {
    close();
}

QString CChartWindow::SelectedTime() const {
    return valueBox_->text();
}

void CChartWindow::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    if (chart_)
        ResizeMe();
}

void CChartWindow::closeEvent(QCloseEvent* event) {
    // A closed window waits for its deletion; closing it again (the main window closing every
    // child, then the graph manager its own) must not report twice.
    if (!closed_) {
        closed_ = true;
        ReportClosing();
    }
    QMdiSubWindow::closeEvent(event);
}
