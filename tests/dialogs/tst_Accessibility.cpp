// Every list, entry box and chart of the dialogs has a name a screen reader can announce, and the
// labels that stand for them lead to them (buddies).
#include "dialogs/CListBox.h"
#include "dialogs/frmDisplayChannels.h"
#include "dialogs/frmLapTimes.h"
#include "dialogs/frmLapsSelector.h"
#include "dialogs/frmLapsStartRow.h"
#include "dialogs/frmSaveAs.h"
#include "dialogs/frmSetProperty.h"
#include "graphs/CChartControl.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// "ClassName(objectName)" of every list, entry box and chart under `window` without a name.
QStringList Unnamed(const QWidget& window) {
    // This collects the class name of each unnamed control.
    QStringList unnamed;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Item views, line edits and charts are the controls that must carry an accessible name.
        const bool announced = qobject_cast<QAbstractItemView*>(child) || qobject_cast<QLineEdit*>(child) ||
                               qobject_cast<CChartControl*>(child);
        // A line edit's own child widgets are skipped, so only the outer box needs a name.
        if (announced && child->accessibleName().isEmpty() &&
            !qobject_cast<QLineEdit*>(child->parentWidget()))
            unnamed << QString::fromLatin1(child->metaObject()->className());
    }
    return unnamed;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void everyControlHasAName() {
        frmLapTimes lapTimes;
        frmLapsSelector lapsSelector;
        frmLapsStartRow lapsStartRow;
        frmSaveAs saveAs;
        frmSetProperty setProperty;
        for (CDialogBase* dialog : std::initializer_list<CDialogBase*>{
                 &lapTimes, &lapsSelector, &lapsStartRow, &saveAs, &setProperty}) {
            // The controls are checked after EnsureLoaded has been called.
            dialog->EnsureLoaded();
            // Unnamed is called a second time to put the names into the failure message.
            QVERIFY2(Unnamed(*dialog).isEmpty(),
                     qPrintable(dialog->windowTitle() + ": " + Unnamed(*dialog).join(", ")));
        }
        QCOMPARE(lapTimes.lstLapTimes->accessibleName(), QStringLiteral("Laps"));
        // The label's buddy is the list it stands for.
        QVERIFY(lapTimes.lblLapsList->buddy() == lapTimes.lstLapTimes);
        QCOMPARE(lapsSelector.lstDisplayedLaps->accessibleName(), QStringLiteral("Displayed"));

        frmDisplayChannels channels;
        AllChannelNames all;
        // This dialog's controls are checked only after Open, here with a single known channel.
        all.Register(std::make_shared<ChannelMap>(ChannelMap::FromNames({"RPM"})));
        channels.Open(all, ChannelNameCollection());
        QVERIFY(channels.IsOpen());
        QCOMPARE(channels.lstAvailableChannels->accessibleName(), QStringLiteral("Available"));
        QVERIFY(channels.lblDisplayed->buddy() == channels.lstDisplayedChannels);
        channels.Close();
    }
};

KORVANE_TEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
