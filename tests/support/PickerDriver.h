#pragma once

#include "dialogs/CListBox.h"
#include "dialogs/TwoListPicker.h"

#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QtTest>
#include <array>

namespace TestSupport {

// Works the two-list picker of a window (the display channels dialog, the laps selector) as the
// user does, in steps written as text, so that one table row holds a whole session with the
// dialog:
//   "available:0,2", "displayed:1"       select entries: the first by a click, the others by
//                                        Ctrl-clicks
//   "dblavailable:1", "dbldisplayed:0"   double-click an entry
//   "add", "addall", "remove", "removeall", "up", "down"   press a button, which must be enabled
class PickerDriver {
public:
    explicit PickerDriver(const QWidget* window)
        : picker(window ? window->findChild<TwoListPicker*>() : nullptr) {}

    // The enabled states of the picker's buttons as 0/1: add, add all, remove, remove all, up,
    // down, leaving out those the picker does not have.
    QString ButtonStates() const {
        QString states;
        for (const QPushButton* button : Buttons())
            if (button)
                states += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }

    static QStringList Entries(const CListBox* list) {
        QStringList entries;
        for (int i = 0; i < list->ListCount(); ++i)
            entries << QString::fromStdString(list->List(i));
        return entries;
    }

    static void ClickEntry(CListBox* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    }

    static void DoubleClickEntry(CListBox* list, int row) {
        const QPoint centre = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    void Step(const QString& step) const {
        QVERIFY2(picker, "no two-list picker in the window");
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QStringList rows =
            step.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (verb == "available" || verb == "displayed") {
            CListBox* list = verb == "available" ? picker->lstAvailable : picker->lstChosen;
            for (int i = 0; i < rows.size(); ++i)
                ClickEntry(list, rows[i].toInt(), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        } else if (verb == "dblavailable") {
            DoubleClickEntry(picker->lstAvailable, rows.value(0).toInt());
        } else if (verb == "dbldisplayed") {
            DoubleClickEntry(picker->lstChosen, rows.value(0).toInt());
        } else {
            const QStringList verbs{"add", "addall", "remove", "removeall", "up", "down"};
            const qsizetype which = verbs.indexOf(verb);
            QPushButton* button = which < 0 ? nullptr : Buttons()[static_cast<std::size_t>(which)];
            QVERIFY2(button, qPrintable("unknown step " + step));
            QVERIFY2(button->isEnabled(), qPrintable(step + " pressed while disabled"));
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    QPointer<TwoListPicker> picker;

private:
    std::array<QPushButton*, 6> Buttons() const {
        return {picker->cmdAdd,       picker->cmdAddAll, picker->cmdRemove,
                picker->cmdRemoveAll, picker->cmdMoveUp, picker->cmdMoveDown};
    }
};

} // namespace TestSupport
