/*
 * Exercises the shared helpers. Collection is a list addressed by 1-based position or by an
 * optional key matched without regard to ASCII case. It is checked directly, against a plain
 * vector model under 6000 random steps, and through repeated removal from its end. FoldedKey's
 * Same and Hash are checked for every byte value at every position against AsciiText::Fold.
 * NumberConversion's whole-number parsing and its FormatNumber are checked row by row.
 * MDebug::Capture is checked for recording messages by channel while it exists.
 */
#include "common/AsciiText.h"
#include "common/Collection.h"
#include "common/FoldedKey.h"
#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "support/TestMain.h"

#include <QtTest>
#include <memory>
#include <random>

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void collectionPositionsKeysAndRemoval() {
        Collection<std::shared_ptr<int>> items;
        auto first = std::make_shared<int>(1);
        items.Add(first, "RPM");
        items.Add(std::make_shared<int>(2), "Speed");
        // This third item is added without a key, and it can be reached only by position.
        items.Add(std::make_shared<int>(3));
        QCOMPARE(items.Count(), std::size_t(3));
        // Positions start at 1.
        QCOMPARE(*items.Item(1), 1);
        QVERIFY(items.Item(1) == first); // a shared reference, not a copy
        // A key lookup ignores ASCII case, so "speed" finds the item added as "Speed".
        QCOMPARE(*items.Item("speed"), 2);
        // A key that differs from a held one only in case counts as a duplicate and is refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, items.Add(std::make_shared<int>(4), "rpm"));
        // Removing position 1 shifts the later items down. "Speed" becomes item 1 and its key
        // moves with it.
        items.Remove(1);
        QCOMPARE(*items.Item(1), 2);
        QCOMPARE(items.PositionOf("SPEED"), std::optional<std::size_t>(1));
        QVERIFY(!items.Contains("RPM"));
        // Position 0, a position past Count, and a key that was removed all throw out_of_range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.Item(0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.Item(3));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.Item("RPM"));
    }

    // Letter case is folded for ASCII only: other bytes are compared as they are.
    void collectionKeyFolding_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("ASCII letters") << QByteArray("GForceX*100") << QByteArray("gforcex*100") << true;
        // Each pair of bytes here differs by 0x20, as an upper- and lower-case ASCII letter do,
        // yet they must not fold together.
        QTest::newRow("Latin-1 letters") << QByteArray("\xc9t\xe9") << QByteArray("\xe9t\xe9") << false;
        QTest::newRow("UTF-8 letters") << QByteArray("\xc3\x89") << QByteArray("\xc3\xa9") << false;
        // Each byte sits 0x20 below its partner, so a rule that only flips that bit would wrongly
        // merge these.
        QTest::newRow("not only letters") << QByteArray("[]^_") << QByteArray("{}~\x7f") << false;
        QTest::newRow("a blank counts") << QByteArray("RPM ") << QByteArray("RPM") << false;
        QTest::newRow("empty keys") << QByteArray("") << QByteArray("") << true;
    }
    void collectionKeyFolding() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, same);
        Collection<std::string> items;
        // Add takes the item first and the key second.
        items.Add("first", first.toStdString());
        QCOMPARE(items.Contains(second.toStdString()), same);
        // When the keys fold together, the second Add must fail and the first item must keep the
        // key.
        if (same) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, items.Add("second", second.toStdString()));
        } else {
            items.Add("second", second.toStdString());
            QCOMPARE(items.Item(second.toStdString()), std::string("second"));
        }
        QCOMPARE(items.Item(first.toStdString()), std::string("first"));
    }

    // Random adds (keyed, unkeyed, duplicates in any case) and removals (first, middle, last, by
    // key) against a plain list searched from the front; every lookup must agree after every step.
    void collectionAgainstAPlainList() {
        // An Entry mirrors one slot of the collection. Its key is nullopt for an unkeyed item.
        struct Entry {
            int item;
            std::optional<std::string> key;
        };
        const auto fold = [](std::string text) {
            for (auto& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        std::vector<Entry> model;
        Collection<int> items;
        // A fixed seed makes every run take the same steps.
        std::mt19937 random(7);
        const auto someKey = [&] {
            // With only 400 key numbers and random letter case, repeated keys that differ only in
            // case come up often.
            std::string key = "Ch" + std::to_string(random() % 400);
            for (auto& c : key)
                if (random() % 2)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return key;
        };
        const auto modelIndex = [&](const std::string& key) -> std::optional<std::size_t> {
            for (std::size_t i = 0; i < model.size(); ++i)
                if (model[i].key && fold(*model[i].key) == fold(key))
                    return i;
            return std::nullopt;
        };
        for (int step = 0; step < 6000; ++step) {
            // Ops 0 to 4 add. Op 5 removes the first item, op 6 the last, op 7 a random position,
            // and ops 8 and 9 remove by a random key.
            const auto op = random() % 10;
            if (op < 5) {
                const std::optional<std::string> key =
                    random() % 4 ? std::optional<std::string>(someKey()) : std::nullopt;
                // This tests whether modelIndex found anything, not the index it found. A key held
                // at index 0 still counts as taken.
                const bool taken = key && modelIndex(*key);
                if (taken) {
                    // A refused Add must leave the collection unchanged, which the Count
                    // comparison below confirms.
                    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, items.Add(step, key));
                } else {
                    items.Add(step, key);
                    model.push_back({step, key});
                }
            } else if (op < 8 && !model.empty()) {
                const std::size_t position = op == 5   ? 1
                                             : op == 6 ? model.size()
                                                       : 1 + random() % model.size();
                items.Remove(position);
                // The collection's positions are 1-based and the model's indexes are 0-based,
                // hence position - 1.
                model.erase(model.begin() + std::ptrdiff_t(position - 1));
            } else if (!model.empty()) {
                const std::string key = someKey();
                if (const auto index = modelIndex(key)) {
                    items.Remove(key);
                    model.erase(model.begin() + std::ptrdiff_t(*index));
                } else {
                    // Removing a key that is not held must throw and change nothing.
                    QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.Remove(key));
                }
            }
            QCOMPARE(items.Count(), model.size());
            for (int probe = 0; probe < 3; ++probe) {
                const std::string key = someKey();
                const auto index = modelIndex(key);
                // PositionOf is 1-based, so it is compared with the model index plus one.
                QCOMPARE(items.PositionOf(key),
                         index ? std::optional<std::size_t>(*index + 1) : std::nullopt);
                const int* found = items.Find(key);
                // Find returns a pointer to the item, or null when the key is not held.
                QCOMPARE(found ? *found : -1, index ? model[*index].item : -1);
            }
        }
        // The final pass checks every slot's item and key, and the key lookup for keyed slots.
        for (std::size_t i = 0; i < model.size(); ++i) {
            QCOMPARE(items.Item(i + 1), model[i].item);
            QCOMPARE(items.KeyAt(i + 1), model[i].key);
            if (model[i].key)
                QCOMPARE(items.Item(*model[i].key), model[i].item);
        }
        items.Clear();
        QVERIFY(items.Empty());
        // After Clear, no key that was held earlier is found.
        QVERIFY(!items.Contains(model.empty() ? "x" : model.front().key.value_or("x")));
    }

    // Keys are hashed and compared eight bytes at a time: every byte value at every place of a
    // word (and of the tail after the last whole word) must fold as the one-byte rule says.
    void foldedKeysAgreeWithTheByteRule() {
        // Seventeen bytes make two eight-byte words and a one-byte tail.
        const std::string base = "abcdefghijklmnopq"; // two words and a tail
        for (std::size_t place = 0; place < base.size(); ++place) {
            for (int value = 0; value < 256; ++value) {
                std::string changed = base;
                changed[place] = static_cast<char>(value);
                // The changed key counts as the same only when the new byte folds to the original
                // letter. That holds for the letter itself and for its upper-case form.
                const bool same = AsciiText::Fold(static_cast<char>(value)) == base[place];
                QCOMPARE(FoldedKey::Same(changed, base), same);
                // Keys that are the same must hash the same. Different keys may collide, so their
                // hashes are not compared.
                if (same)
                    QCOMPARE(FoldedKey::Hash(changed), FoldedKey::Hash(base));
                // Upper-casing the whole key must never change whether it matches or what it
                // hashes to.
                std::string upper = changed;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                QVERIFY(FoldedKey::Same(upper, changed));
                QCOMPARE(FoldedKey::Hash(upper), FoldedKey::Hash(changed));
            }
        }
    }

    // Laps are cut afresh by taking the last item until one is left: every other key stays found.
    void collectionRemovingFromTheEnd() {
        Collection<int> items;
        // The keys are the decimal form of each item.
        for (int i = 0; i < 600; ++i)
            items.Add(i, std::to_string(i));
        for (int last = 599; last > 0; --last) {
            // Remove(Count()) takes out the last item.
            items.Remove(items.Count());
            QVERIFY(!items.Contains(std::to_string(last)));
            // Every remaining key must still report its own position after each removal.
            for (int i = 0; i < last; ++i)
                QCOMPARE(items.PositionOf(std::to_string(i)), std::optional<std::size_t>(i + 1));
        }
        // At this point only "0" is left, so "1" can be added again and Count becomes 2.
        items.Add(1, "1"); // the key is free again
        QCOMPARE(items.Count(), std::size_t(2));
    }

    // A message names a missing key by its start only: keys come from files.
    void missingKeyMessageIsShort() {
        Collection<int> items;
        // The key is a megabyte long, yet the message must stay under 200 bytes.
        const std::string key(1 << 20, 'k');
        try {
            items.Item(key);
            QFAIL("no error raised");
        } catch (const std::out_of_range& error) {
            QVERIFY(std::string_view(error.what()).size() < 200);
        }
    }

    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected16"); // -99999 marks a failure
        QTest::addColumn<qlonglong>("expected32");
        const qlonglong fail = -99999;
        QTest::newRow("plain") << "12" << 12 << 12LL;
        QTest::newRow("blanks") << "  7 " << 7 << 7LL;
        // Fractions round half to even: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
        QTest::newRow("half to even down") << "2.5" << 2 << 2LL;
        QTest::newRow("half to even up") << "3.5" << 4 << 4LL;
        QTest::newRow("negative half") << "-2.5" << -2 << -2LL;
        QTest::newRow("plus sign") << "+4" << 4 << 4LL;
        QTest::newRow("16-bit edge") << "32767" << 32767 << 32767LL;
        // 32768 fits in 32 bits but not in 16, so only ToInt16 fails.
        QTest::newRow("16-bit overflow") << "32768" << int(fail) << 32768LL;
        QTest::newRow("32-bit overflow") << "2147483648" << int(fail) << fail;
        QTest::newRow("empty") << "" << int(fail) << fail;
        QTest::newRow("word") << "abc" << int(fail) << fail;
        QTest::newRow("trailing text") << "12x" << int(fail) << fail;
        QTest::newRow("infinity") << "inf" << int(fail) << fail;
        QTest::newRow("hex") << "0x10" << int(fail) << fail;
        // An exponent is accepted when the value is whole, but hexadecimal and infinity are
        // refused.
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
        // The same text is parsed at both widths.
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
        // 0.1 + 0.2 is not exactly 0.3 in binary, yet it prints as "0.3".
        QCOMPARE(NumberConversion::FormatNumber(0.1 + 0.2), std::string("0.3"));
    }

    void diagnosticsCapture() {
        // Capture records messages sent while it exists.
        MDebug::Capture capture;
        MDebug::DebugMessage("CGraph::UpdateGraphDisplay- boom");
        MDebug::ErrorMessage("CEnvironment::LoadData- bang");
        // Has checks a channel together with text. The debug message does not show up under Error.
        QVERIFY(capture.Has(MDebug::Channel::Debug, "CGraph::UpdateGraphDisplay- "));
        QVERIFY(capture.Has(MDebug::Channel::Error, "CEnvironment::LoadData- "));
        QVERIFY(!capture.Has(MDebug::Channel::Error, "CGraph"));
    }
};

KORVANE_TEST_APPLESS_MAIN(TestCommon)
#include "tst_Common.moc"
