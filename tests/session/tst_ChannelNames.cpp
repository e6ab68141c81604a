// A session's channel map and the list of every channel met: fields by first place in any letter
// case, names that stay in the file's bytes, and a list that lets a closed session's bytes go.

#include "common/SharedTextList.h"
#include "session/AllChannelNames.h"
#include "session/ChannelMap.h"
#include "support/TestMain.h"

#include <QtTest>
#include <memory>
#include <string>
#include <vector>

namespace {

// A names line in bytes of its own, as a loaded file's buffer holds it; `bytes` sees when it goes.
SharedTextList Line(const std::string& text, std::weak_ptr<const std::string>* bytes = nullptr) {
    auto owned = std::make_shared<const std::string>(text);
    if (bytes)
        *bytes = owned;
    return SharedTextList::Split(owned, *owned, ' ');
}

std::vector<std::string> Names(const AllChannelNames& all) {
    std::vector<std::string> names;
    all.ForEach([&](std::string_view name) { names.emplace_back(name); });
    return names;
}

} // namespace

class TestChannelNames : public QObject {
    Q_OBJECT

private slots:
    void channelMapFindsEachNameAtItsFirstPlace() {
        ChannelMap map;
        QVERIFY(map.AddNames(Line("RPM Speed  rpm Milliseconds")));
        QCOMPARE(map.Count(), std::size_t(4));        // RPM, Speed, "", Milliseconds
        QCOMPARE(map.Field("rpm").value_or(~0u), 0u); // the repeat keeps the first field
        QCOMPARE(map.Field("SPEED").value_or(~0u), 1u);
        QCOMPARE(map.Field("").value_or(~0u), 2u); // two blanks in a row name an empty channel
        QCOMPARE(map.LastField().value_or(~0u), 4u);
        QVERIFY(!map.Field("Speed2"));
        QVERIFY(!map.Field("Spee"));

        // A second names line counts its fields from 0 again; one that repeats the first channel
        // is refused whole.
        QVERIFY(!map.AddNames(Line("rpm Throttle")));
        QVERIFY(!map.Contains("Throttle"));
        QVERIFY(map.AddNames(Line("Throttle Speed Brake")));
        QCOMPARE(map.Field("Throttle").value_or(~0u), 0u);
        QCOMPARE(map.Field("Speed").value_or(~0u), 1u);
        QCOMPARE(map.Field("brake").value_or(~0u), 2u);
        QCOMPARE(map.Count(), std::size_t(6));
        QCOMPARE(map.LastField().value_or(~0u), 2u);
        std::vector<std::string> order;
        map.ForEachName([&](std::uint32_t n, std::string_view name) {
            QCOMPARE(map.Name(n), name);
            if (map.IsFirstPlace(n, name))
                order.emplace_back(name);
        });
        QCOMPARE(order, (std::vector<std::string>{"RPM", "Speed", "", "Milliseconds", "Throttle", "Brake"}));
    }

    // Which names hold their channel, where a line repeats a few names and where it repeats many.
    void firstPlacesAmongRepeats_data() {
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("repeats");
        QTest::newRow("a few repeats") << 500 << 3;
        QTest::newRow("mostly repeats") << 20 << 400;
    }
    void firstPlacesAmongRepeats() {
        QFETCH(int, distinct);
        QFETCH(int, repeats);
        std::string text;
        for (int i = 0; i < distinct + repeats; ++i)
            text += (i < distinct ? "n" : "N") + std::to_string(i % distinct) + " ";
        text += "Stamp";
        ChannelMap map;
        QVERIFY(map.AddNames(Line(text)));
        QCOMPARE(map.Count(), std::size_t(distinct + 1));
        std::uint32_t firstPlaces = 0;
        map.ForEachName([&](std::uint32_t n, std::string_view name) {
            const bool first = map.IsFirstPlace(n, name);
            QCOMPARE(first, n < std::uint32_t(distinct) || name == "Stamp");
            firstPlaces += first;
        });
        QCOMPARE(firstPlaces, std::uint32_t(distinct + 1));
        QCOMPARE(map.Field("STAMP").value_or(~0u), std::uint32_t(distinct + repeats));
    }

    // A names line keeps where every sixteenth name starts: each name is found the same way by
    // its number and by a walk, on both sides of those starts, empty names and the ends included.
    void namesByNumberAndInOrder() {
        std::vector<std::string> expected;
        std::string text;
        for (int i = 0; i < 50; ++i) {
            expected.push_back(i % 7 == 3 ? std::string() : "n" + std::to_string(i * 37));
            text += expected.back() + (i + 1 < 50 ? " " : "");
        }
        for (const std::string& line : {text, std::string(" "), std::string("solo")}) {
            const SharedTextList names = Line(line);
            std::vector<std::string> walked;
            for (const std::string_view name : names)
                walked.emplace_back(name);
            QCOMPARE(walked.size(), names.size());
            for (std::size_t i = 0; i < names.size(); ++i)
                QCOMPARE(std::string(names[i]), walked[i]);
            if (line == text)
                QCOMPARE(walked, expected);
        }
        QCOMPARE(Line(" ").size(), std::size_t(2));
        QCOMPARE(Line(" ").ToList(), (std::vector<std::string>{"", ""}));
    }

    // Many names in slots that do not fill whole bytes (23 bits), then a rebuild for a second line.
    void manyNamesAreEachFoundOnce() {
        std::string text;
        constexpr int Count = 250000;
        for (int i = 0; i < Count; ++i)
            text += "c" + std::to_string(i) + (i + 1 < Count ? " " : "");
        ChannelMap map;
        QVERIFY(map.AddNames(Line(text)));
        QVERIFY(map.AddNames(Line("x C0 X")));
        QCOMPARE(map.Count(), std::size_t(Count + 1));
        for (int i = 0; i < Count; i += 997)
            QCOMPARE(map.Field("C" + std::to_string(i)).value_or(~0u), std::uint32_t(i));
        QCOMPARE(map.Field("X").value_or(~0u), 0u);
        QVERIFY(!map.Contains("c" + std::to_string(Count)));
    }

    // The list views each session's names until nobody else holds its map, then copies the names it
    // took, in order, and the file's bytes are freed.
    void allChannelsViewThenCopyWhatTheyTook() {
        std::weak_ptr<const std::string> firstBytes;
        std::weak_ptr<const std::string> secondBytes;
        auto first = std::make_shared<ChannelMap>();
        first->AddNames(Line("RPM Speed Milliseconds", &firstBytes));
        auto second = std::make_shared<ChannelMap>();
        second->AddNames(Line("speed Throttle RPM Brake Throttle Milliseconds", &secondBytes));

        AllChannelNames all;
        all.Register(first);
        all.Register(second);
        all.Register(second); // the same channels again add nothing
        const std::vector<std::string> expected{"RPM", "Speed", "Milliseconds", "Throttle", "Brake"};
        QCOMPARE(Names(all), expected);
        QCOMPARE(all.Count(), expected.size());
        QCOMPARE(std::string(all.Item(4)), std::string("Throttle"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, all.Item(6));

        all.LetGoOfUnused(); // both sessions still hold their maps: nothing is copied
        QVERIFY(!firstBytes.expired() && !secondBytes.expired());

        second.reset(); // its session closed
        all.LetGoOfUnused();
        QVERIFY(secondBytes.expired());
        QVERIFY(!firstBytes.expired());
        QCOMPARE(Names(all), expected);
        QVERIFY(all.Contains("BRAKE"));
        QVERIFY(all.Contains("speed"));
        QVERIFY(!all.Contains("Clutch"));

        first.reset();
        all.LetGoOfUnused();
        QVERIFY(firstBytes.expired());
        QCOMPARE(Names(all), expected);
        all.Clear();
        QVERIFY(all.Empty() && Names(all).empty());
    }
};

KORVANE_TEST_APPLESS_MAIN(TestChannelNames)
#include "tst_ChannelNames.moc"
