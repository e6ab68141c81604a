#include "common/Collection.h"
#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"

#include <QtTest>
#include <memory>

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void collectionPositionsKeysAndRemoval() {
        Collection<std::shared_ptr<int>> items;
        auto first = std::make_shared<int>(1);
        items.Add(first, "RPM");
        items.Add(std::make_shared<int>(2), "Speed");
        items.Add(std::make_shared<int>(3));
        QCOMPARE(items.Count(), std::size_t(3));
        QCOMPARE(*items.Item(1), 1);
        QVERIFY(items.Item(1) == first); // a shared reference, not a copy
        QCOMPARE(*items.Item("speed"), 2);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, items.Add(std::make_shared<int>(4), "rpm"));
        items.Remove(1);
        QCOMPARE(*items.Item(1), 2);
        QCOMPARE(items.PositionOf("SPEED"), std::optional<std::size_t>(1));
        QVERIFY(!items.Contains("RPM"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.Item(0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.Item(3));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.Item("RPM"));
    }

    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected16"); // -99999 marks a failure
        QTest::addColumn<qlonglong>("expected32");
        const qlonglong fail = -99999;
        QTest::newRow("plain") << "12" << 12 << 12LL;
        QTest::newRow("blanks") << "  7 " << 7 << 7LL;
        QTest::newRow("half to even down") << "2.5" << 2 << 2LL;
        QTest::newRow("half to even up") << "3.5" << 4 << 4LL;
        QTest::newRow("negative half") << "-2.5" << -2 << -2LL;
        QTest::newRow("plus sign") << "+4" << 4 << 4LL;
        QTest::newRow("16-bit edge") << "32767" << 32767 << 32767LL;
        QTest::newRow("16-bit overflow") << "32768" << int(fail) << 32768LL;
        QTest::newRow("32-bit overflow") << "2147483648" << int(fail) << fail;
        QTest::newRow("empty") << "" << int(fail) << fail;
        QTest::newRow("word") << "abc" << int(fail) << fail;
        QTest::newRow("trailing text") << "12x" << int(fail) << fail;
        QTest::newRow("infinity") << "inf" << int(fail) << fail;
        QTest::newRow("hex") << "0x10" << int(fail) << fail;
        QTest::newRow("exponent") << "1e3" << 1000 << 1000LL;
        // One sign at most, right before the digits.
        QTest::newRow("plus minus") << "+-5" << int(fail) << fail;
        QTest::newRow("minus plus") << "-+5" << int(fail) << fail;
        QTest::newRow("two pluses") << "++5" << int(fail) << fail;
        QTest::newRow("two minuses") << "--5" << int(fail) << fail;
        QTest::newRow("plus minus fraction") << "+-2.5" << int(fail) << fail;
        QTest::newRow("blank after the sign") << "- 5" << int(fail) << fail;
        QTest::newRow("minus") << "-5" << -5 << -5LL;
        QTest::newRow("blanks around a sign") << " +5 " << 5 << 5LL;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(int, expected16);
        QFETCH(qlonglong, expected32);
        const std::string bytes = text.toStdString();
        auto v16 = NumberConversion::ToInt16(bytes);
        auto v32 = NumberConversion::ToInt32(bytes);
        QCOMPARE(v16 ? int(*v16) : -99999, expected16);
        QCOMPARE(v32 ? qlonglong(*v32) : -99999LL, expected32);
        // What is no number as a decimal is no whole number either.
        if (!NumberConversion::ToDouble(bytes))
            QVERIFY(!v16 && !v32);
    }

    void formatNumber() {
        QCOMPARE(NumberConversion::FormatNumber(123.4), std::string("123.4"));
        QCOMPARE(NumberConversion::FormatNumber(120), std::string("120"));
        QCOMPARE(NumberConversion::FormatNumber(-0.1), std::string("-0.1"));
        QCOMPARE(NumberConversion::FormatNumber(0.1 + 0.2), std::string("0.3"));
    }

    void diagnosticsCapture() {
        MDebug::Capture capture;
        MDebug::DebugMessage("CGraph::UpdateGraphDisplay- boom");
        MDebug::ErrorMessage("CEnvironment::LoadData- bang");
        QVERIFY(capture.Has(MDebug::Channel::Debug, "CGraph::UpdateGraphDisplay- "));
        QVERIFY(capture.Has(MDebug::Channel::Error, "CEnvironment::LoadData- "));
        QVERIFY(!capture.Has(MDebug::Channel::Error, "CGraph"));
    }
};

QTEST_APPLESS_MAIN(TestCommon)
#include "tst_Common.moc"
