/*
 * Checks that a text cell shared between peers keeps selections, unsent typing and local-only
 * attributes while edits of others come in. Two registries start from the same text; the remote
 * one turns a new string into encoded operations and the local one applies them. A selection is
 * tied to characters, not offsets, so it is made against one string and turned back into a range
 * against a later one. The last test merges and encodes attributes without a registry.
 */
#include "Frameworks/VeskCollaboration/CRDTAttributedString.h"
#include "Frameworks/VeskCollaboration/CRDTRegistry.h"
#include "Frameworks/VeskCollaboration/CRDTStyles.h"

#include <QFont>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const EditPath cell(QStringList{QStringLiteral("row"), QStringLiteral("topic")});

QList<QChar> charactersOf(const QString& string) {
    return QList<QChar>(string.begin(), string.end());
}

// The payload of another peer's edit of the cell to `string`, made on that peer's registry.
QByteArray edit(CRDTRegistry& peer, const QString& string) {
    // The operations describe the way from the characters the peer holds now to `string`, so what
    // is unchanged keeps its identity and selections on it survive.
    auto operations = peer.attributedString(cell)->characters().change(charactersOf(string), peer.newLocation());
    return CRDTRegistry::encodeTextOperations(operations);
}

struct Pair {
    CRDTRegistry local{{}, 1};
    CRDTRegistry remote{{}, 2};
    explicit Pair(const QString& text) {
        // Both sides must give the initial characters the same identities, or the operations of
        // one would name characters the other does not hold.
        local.setInitialText(cell, text);
        remote.setInitialText(cell, text);
    }
};

using Range = std::pair<qsizetype, qsizetype>;

} // namespace

TEST(CRDTAttributedString, SelectionFollowsItsTextThroughOthersEdits) {
    // Ranges are start and length. "world" is selected as {6, 5}; "big " puts four characters
    // before it, so it is found again at {10, 5}. A caret holds on to the character before it: at
    // {5, 0} that is the "o" of "hello", and once it is removed the caret falls back behind the
    // second "l", at 4. A caret at 0 has no character before it and stays there, with new text
    // going in after it.
    const struct {
        const char* what;
        Range selected;
        QString remoteText;
        std::optional<Range> expected;
    } cases[] = {
        {"text put in before", {6, 5}, QStringLiteral("hello big world"), Range{10, 5}},
        {"text put in after", {0, 5}, QStringLiteral("hello world!"), Range{0, 5}},
        {"text put in inside", {0, 11}, QStringLiteral("hello, world"), Range{0, 12}},
        {"the caret's character removed", {5, 0}, QStringLiteral("hell world"), Range{4, 0}},
        {"all of the selection removed", {6, 5}, QStringLiteral("hello "), Range{6, 0}},
        {"the whole text replaced", {3, 4}, QStringLiteral("xyz"), Range{3, 0}},
        {"caret at the start, text put in there", {0, 0}, QStringLiteral(">hello world"), Range{0, 0}},
    };
    for (const auto& c : cases) {
        Pair pair(QStringLiteral("hello world"));
        CRDTAttributedString* shared = pair.local.attributedString(cell);
        // Made before the edit, since its offsets count in the text as it stands now.
        const auto selection = shared->selection(c.selected.first, c.selected.second, shared->string());
        ASSERT_TRUE(selection) << c.what;
        ASSERT_TRUE(pair.local.applyRemoteEdit(cell, edit(pair.remote, c.remoteText), nullptr, nullptr)) << c.what;
        EXPECT_EQ(shared->string(), c.remoteText) << c.what;
        EXPECT_EQ(shared->range(*selection, c.remoteText), c.expected) << c.what;
    }
}

TEST(CRDTAttributedString, RangesOutsideTheTextOrOfAnotherStringAreNone) {
    Pair pair(QStringLiteral("abc"));
    const CRDTAttributedString* shared = pair.local.attributedString(cell);
    // Start 2 and length 2 would end at 4, beyond the three characters.
    EXPECT_FALSE(shared->selection(2, 2, QStringLiteral("abc")));
    EXPECT_FALSE(shared->selection(-1, 1, QStringLiteral("abc")));
    EXPECT_FALSE(shared->selection(0, 1, QStringLiteral("abd"))) << "not this text";
    // An empty range at the very end is valid, as 3 + 0 does not pass the length of 3.
    EXPECT_TRUE(shared->selection(3, 0, QStringLiteral("abc")));

    const auto selection = shared->selection(1, 1, QStringLiteral("abc"));
    ASSERT_TRUE(selection);
    // The text handed in has to be the one the string holds now; the selection itself is still
    // good, but "abcd" is not "abc".
    EXPECT_FALSE(shared->range(*selection, QStringLiteral("abcd")));
    CRDTAttributedString::Selection foreign{std::nullopt, CRDTElementID{CRDTLocation(7, 7), 0}};
    EXPECT_FALSE(shared->range(foreign, QStringLiteral("abc"))) << "characters it never held";
    EXPECT_FALSE(CRDTAttributedString().range(*selection, QString()));
}

// A formatted cell's typing is not streamed: while a remote edit comes in, a stand-in holding the local string
// takes the edit as well, so the local typing and the caret survive it.
TEST(CRDTAttributedString, TemporaryStringTakesRemoteEditsBesideUnsentTyping) {
    Pair pair(QStringLiteral("12"));
    CRDTAttributedString* shared = pair.local.attributedString(cell);
    auto temporary = std::make_shared<CRDTAttributedString>();
    CRDTAttributedString::Characters characters = shared->characters();
    characters.change(charactersOf(QStringLiteral("125")),
                      CRDTLocation(pair.local.localEditor(), CRDTSequenceCounter::temporarySequence));
    temporary->setCharacters(characters);
    pair.local.setTemporaryString(temporary);
    const auto caret = temporary->selection(3, 0, QStringLiteral("125"));
    ASSERT_TRUE(caret);

    ASSERT_TRUE(pair.local.applyRemoteEdit(cell, edit(pair.remote, QStringLiteral("012")), nullptr, nullptr));
    EXPECT_EQ(pair.local.string(cell), QStringLiteral("012")) << "the shared text holds only what was sent";
    EXPECT_EQ(temporary->string(), QStringLiteral("0125"));
    EXPECT_EQ(temporary->range(*caret, QStringLiteral("0125")), (Range{4, 0}));

    // A peer cannot reach the stand-in's characters: their number is never a real one.
    CRDTRegistry::Text::Operation forged;
    forged.id = CRDTElementID{CRDTLocation(1, CRDTSequenceCounter::temporarySequence), 0};
    forged.kind = CRDTRegistry::Text::Operation::Kind::Delete;
    kit::Error error;
    EXPECT_FALSE(pair.local.applyRemoteEdit(cell, CRDTRegistry::encodeTextOperations({forged}), nullptr, &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(temporary->string(), QStringLiteral("0125"));
    EXPECT_EQ(pair.local.string(cell), QStringLiteral("012"));
}

TEST(CRDTStyles, ASharedTextKeepsWhatOnlyThisPeerKnowsOfTheCharactersItKeeps) {
    namespace T = kit::TextAttribute;
    kit::AttributedString current(QStringLiteral("Go home"));
    current.addAttribute(T::Link, QUrl(QStringLiteral("https://example.org")), kit::TextRange(3, 4));
    kit::AttributedString shared(QStringLiteral("Go to home"));
    shared.addAttribute(T::FontWeight, int(QFont::Bold), kit::TextRange(0, 2));
    // The two texts have "Go" and "home" in common, and "to" is new. The link on "home" at 3 in
    // the current text therefore moves to 6 in the merged one, while the "t" now at 3 gets none.
    // The weight comes from the shared side.
    const kit::AttributedString merged = CRDTStyles::mergedText(current, shared);
    EXPECT_EQ(merged.string(), QStringLiteral("Go to home"));
    EXPECT_EQ(merged.attribute(T::Link, 6).toUrl(), QUrl(QStringLiteral("https://example.org"))) << "the link stays";
    EXPECT_FALSE(merged.attribute(T::Link, 3).isValid()) << "typed text takes no link";
    EXPECT_EQ(merged.attribute(T::FontWeight, 0).toInt(), int(QFont::Bold)) << "shared formatting comes in";

    // Forms round trip; a form with an unknown key, a repeated key, an oversized name or a bad value is no form.
    const kit::TextAttributes attributes{{T::FontFamily, QStringLiteral("Serif")}, {T::FontSize, 14.0},
                                         {T::Italic, true}, {T::ForegroundColor, QColor(10, 20, 30)}};
    kit::TextAttributes decoded;
    ASSERT_TRUE(CRDTStyles::decode(CRDTStyles::encode(attributes), &decoded));
    EXPECT_EQ(decoded, attributes);
    const QByteArray good = CRDTStyles::encode({{T::Italic, true}});
    for (const QByteArray& bad : {QByteArray("\x63\x01", 2), good + good, QByteArray("\x04\x02", 2),
                                  good.left(1), QByteArray(2000, '\x01')}) {
        // Starts as false, the opposite of what `good` holds, so a decoder that wrote values
        // before finding the fault would show up as true.
        kit::TextAttributes untouched{{T::Italic, false}};
        EXPECT_FALSE(CRDTStyles::decode(bad, &untouched)) << bad.toHex().left(20).toStdString();
        EXPECT_EQ(untouched.value(T::Italic), QVariant(false));
    }
}
