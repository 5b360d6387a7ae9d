/*
 * Builds one short text with styled runs and checks that its styling survives conversion, copying,
 * editing and writes made through proxy styles. The shared fixture supplies a context, a base
 * style and a named style, and its sample text feeds the storage tests, so the character offsets
 * in them are offsets into that one string. Runs keep only what differs from the base, which is
 * why many checks ask whether a value is local to a run or merely shows through from the base. The
 * later tests cover the mapping between style values and text attributes, then the proxies that
 * pass their writes on to another style or to a text range.
 */
#include "Frameworks/VeskStyle/VSFilteredStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleAttributeReference.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Frameworks/VeskStyle/VSTextAttributes.h"
#include "Frameworks/VeskStyle/VSTextSelectionStyle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UndoManager.h"

#include <QColor>
#include <QFont>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using A = VSStyleAttribute;
namespace T = kit::TextAttribute;

// The members are initialised in the order they are declared, so the context has to come first:
// both styles are created in it. Tests that need a second, unrelated context simply make another
// fixture.
struct Fixture {
    std::shared_ptr<VSStyleContext> context = VSStyleContext::create();
    std::shared_ptr<VSStyle> base = VSStyle::create(context);
    std::shared_ptr<VSNamedStyle> emphasis = VSNamedStyle::create(context, QStringLiteral("Emphasis"));

    Fixture() {
        base->setValue(QStringLiteral("Serif"), A::fontFamilyName(), false);
        base->setValue(12.0, A::fontSize(), false);
        emphasis->setValue(true, A::fontItalic(), false);
        // Only the emphasis style joins the context's named list. The base style stays out of it
        // and reaches a text through the storage's constructor instead.
        context->namedStyleList().appendStyle(emphasis);
    }

    // A bold run, an emphasised run, a link, an attachment, and a centred second paragraph.
    VSStyledTextStorage sample() {
        // Offsets the tests rely on: "bold" is 6 to 9, "quote" 11 to 15, "link" 17 to 20, and the
        // trailing space at 21 ends these 22 characters. Changing a word here moves the ranges
        // below and the indexes in the tests.
        VSStyledTextStorage text(QStringLiteral("Plain bold quote link "), base);
        auto bold = VSStyle::create(context);
        bold->setValue(9, A::fontWeight(), false);
        bold->setValue(QColor(Qt::red), A::fontFillColor(), false);
        bold->setValue(QStringLiteral("single"), A::underlineStyle(), false);
        text.setStyle(bold, {6, 4});
        auto quote = VSStyle::create(context);
        // The quote has no values of its own and gets its italic by inheritance alone, so a test
        // can tell a kept link to the named style from copied values.
        quote->addInheritedStyle(emphasis);
        text.setStyle(quote, {11, 5});
        text.addAttribute(T::Link, QUrl(QStringLiteral("https://example.org/a?b=1")), {17, 4});
        kit::TextAttachment picture(QStringLiteral("dot.png"), QByteArray("\x89PNG fake", 9));
        picture.setName(QStringLiteral("Dot"));
        // The attachment takes one character, at index 22. The newline that follows is 23, so
        // "Centred" starts at 24 and the text ends up 31 characters long.
        text.appendAttributedString(VSTextAttachment::attributedStringWithAttachment(picture));
        text.appendString(QStringLiteral("\nCentred"), {});
        auto centred = VSStyle::create(context);
        centred->setValue(QStringLiteral("center"), A::paragraphAlignment(), false);
        text.setStyle(centred, {24, 7});
        return text;
    }
};

// Turns the delegate calls into strings, so that their order, count and arguments can be compared
// in one go. An entry such as "did 2 6+5 1" reads as mask 2, five characters from index 6, and a
// length change of 1.
struct Edits : VSTextStorageDelegate {
    QStringList log;
    void textStorageWillProcessEditing(VSStyledTextStorage*) override { log << QStringLiteral("will"); }
    void textStorageDidProcessEditing(VSStyledTextStorage*, int mask, kit::TextRange range, int delta) override {
        log << QStringLiteral("did %1 %2+%3 %4").arg(mask).arg(range.location).arg(range.length).arg(delta);
    }
};

} // namespace

TEST(VSStyledTextStorage, RoundTripsThroughQtRichText) {
    Fixture f;
    VSStyledTextStorage text = f.sample();
    std::unique_ptr<QTextDocument> document = text.toTextDocument();
    // Stops at 22 characters to leave the attachment and the second paragraph out of this
    // comparison.
    EXPECT_EQ(document->toPlainText().left(22), QStringLiteral("Plain bold quote link "));

    // Reading back needs the same base style, because a run's own style is worked out as its
    // difference from the base. With another base, the plain text at index 0 could need a style
    // too.
    VSStyledTextStorage back = VSStyledTextStorage::fromTextDocument(*document, f.base);
    EXPECT_EQ(back.string(), text.string());
    EXPECT_TRUE(back.isEqualToStorage(text)) << qPrintable(kit::debugDescription(back.attributedString()));
    // Runs that look like the base style get no style of their own.
    EXPECT_EQ(back.styleAtIndex(0), nullptr);
    ASSERT_NE(back.styleAtIndex(6), nullptr);
    EXPECT_EQ(back.styleAtIndex(6)->localValueForAttribute(A::fontWeight()).toInt(), 9);
    // The bold run is shown at size 12, but so is the base. The size is therefore left out of the
    // run's style, and a later change of the base size can still reach it.
    EXPECT_FALSE(back.styleAtIndex(6)->hasLocalValueForAttribute(A::fontSize()));
    EXPECT_EQ(back.attachmentAtIndex(22).name(), QStringLiteral("Dot"));
}

TEST(VSStyledTextStorage, RoundTripsThroughPasteboardDataWithNamedStyles) {
    Fixture f;
    VSStyledTextStorage text = f.sample();
    const QByteArray data = text.xmlPasteboardData();

    kit::Error error;
    auto back = VSStyledTextStorage::fromPasteboardData(data, VSStyledTextStoragePboardType, f.base, &error);
    ASSERT_NE(back, nullptr) << error.localizedDescription().toStdString();
    EXPECT_TRUE(back->isEqualToStorage(text));
    // The quote still inherits the named style itself, not a copy of its values.
    const VSStyleList quoteStyles = back->stylesForRange({11, 5});
    ASSERT_EQ(quoteStyles.size(), 1);
    // Compares pointers to the style objects: the run must inherit the very object registered in
    // this context, so that later changes to the named style reach the pasted text.
    EXPECT_EQ(quoteStyles[0]->inheritedStyles(), VSStyleList{f.emphasis});
    // The attachment asked for comes from the original text, and it is found in the one read back.
    // The match therefore rests on what the attachment holds and not on which storage it came
    // from.
    EXPECT_EQ(back->rangeOfAttachment(text.attachmentAtIndex(22)), kit::TextRange(22, 1));

    // In a context without that named style the run keeps its own values only.
    Fixture other;
    // The second fixture has a style called "Emphasis" as well, yet the run inherits nothing. An
    // equal display name is not enough to tie pasted text to a named style.
    auto elsewhere = VSStyledTextStorage::fromXMLPasteboardData(data, other.base);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_TRUE(elsewhere->stylesForRange({11, 5})[0]->inheritedStyles().isEmpty());
    EXPECT_EQ(elsewhere->string(), text.string());

    // Three ways to fail: XML that breaks off, well-formed XML with the wrong root element, and no
    // data at all. They must end in a null result with the same error code.
    for (const QByteArray& bad :
         {QByteArray("<styled-text><run><lit>unclosed"), QByteArray("<other/>"), QByteArray()}) {
        // Cleared on each turn, so that an error left by the previous input cannot satisfy the
        // check on the code.
        error = kit::Error();
        EXPECT_EQ(VSStyledTextStorage::fromXMLPasteboardData(bad, f.base, &error), nullptr) << bad.constData();
        EXPECT_EQ(error.code(), kit::ErrorCode::FileReadCorruptFile);
    }
    EXPECT_EQ(VSStyledTextStorage::fromPasteboardData("x", QStringLiteral("public.jpeg"), f.base, &error), nullptr);
}

TEST(VSStyledTextStorage, StylesForRangeAndBaseStyleChanges) {
    Fixture f;
    VSStyledTextStorage text = f.sample();
    // The range holds plain text (0 to 5), bold (6 to 9), a plain space (10) and the first letter
    // of the quote (11). That is four stretches but three styles, since the base is listed once
    // although it shows twice.
    const VSStyleList styles = text.stylesForRange({0, 12});
    ASSERT_EQ(styles.size(), 3);
    EXPECT_EQ(styles[0], f.base);
    EXPECT_EQ(styles[1], text.styleAtIndex(6));
    // An empty range still yields a style, and so does an empty text in the next check. Callers
    // can count on at least the base style in both cases.
    EXPECT_EQ(text.stylesForRange({3, 0}), VSStyleList{f.base});
    EXPECT_EQ(VSStyledTextStorage(f.base).stylesForRange({0, 0}), VSStyleList{f.base});

    // Editing a run's style shows at once; a change of the base shows through every run without that value.
    text.styleAtIndex(6)->setValue(20.0, A::fontSize(), false);
    EXPECT_EQ(text.attributedString().attribute(T::FontSize, 7).toDouble(), 20);
    f.base->setValue(15.0, A::fontSize(), false);
    EXPECT_EQ(text.attributedString().attribute(T::FontSize, 0).toDouble(), 15);
    // Index 12 lies in the quote. Its style and the emphasis it inherits set no size, so the
    // lookup goes on to the base and finds 15.
    EXPECT_EQ(text.attributedString().attribute(T::FontSize, 12).toDouble(), 15);

    auto larger = VSStyle::create(f.context);
    larger->setValue(30.0, A::fontSize(), false);
    text.setBaseStyle(larger);
    EXPECT_EQ(text.attributedString().attribute(T::FontSize, 0).toDouble(), 30);
    // The new base sets nothing but the size, so the family falls back to the attribute's default.
    // "Serif" would mean that the old base was still being consulted.
    EXPECT_EQ(text.attributedString().attribute(T::FontFamily, 0), A::fontFamilyName()->defaultValue());

    // A named style given to a range is inherited, not changed.
    text.setStyle(f.emphasis, {0, 5});
    // The run gets a new style that inherits the emphasis. Putting the named style itself on the
    // run would tie a style shared through the context to this one text.
    EXPECT_TRUE(f.emphasis->cascadeStyles().isEmpty());
    EXPECT_EQ(text.styleAtIndex(0)->inheritedStyles(), VSStyleList{f.emphasis});
    EXPECT_TRUE(text.attributedString().attribute(T::Italic, 0).toBool());

    // A copy's run styles are its own.
    VSStyledTextStorage copy(text);
    copy.styleAtIndex(6)->setValue(8.0, A::fontSize(), false);
    EXPECT_EQ(text.attributedString().attribute(T::FontSize, 7).toDouble(), 20);
}

TEST(VSStyledTextStorage, EditsTellTheDelegateAndKeepAttributes) {
    Fixture f;
    VSStyledTextStorage text = f.sample();
    Edits edits;
    text.setDelegate(&edits);
    // Four characters become five, which gives the delta of 1 and the changed range 6+5 in the
    // first "did" entry. The new characters take over the bold style, as index 8 shows.
    text.replaceCharacters({6, 4}, QStringLiteral("heavy"));
    EXPECT_EQ(text.styleAtIndex(8)->localValueForAttribute(A::fontWeight()).toInt(), 9);
    // Edits between begin and end are reported as one pair of calls. The text goes from 32 to 26
    // characters and then to 27, so the delta is -6 + 1 = -5 and the range 0+27 spans both edits.
    // The mask is 3 here, against 2 for the plain replacement above.
    text.beginEditing();
    text.deleteCharacters({0, 6});
    text.appendString(QStringLiteral("!"), VSStyledTextStorage::copyTextAttributesFromStyle(*f.base));
    text.endEditing();
    EXPECT_EQ(edits.log, (QStringList{"will", "did 2 6+5 1", "will", "did 3 0+27 -5"}));
    EXPECT_TRUE(text.string().startsWith(QStringLiteral("heavy quote")));
    EXPECT_EQ(text.styleAtIndex(text.length() - 1), nullptr); // the base style's attributes need no style
    // The delegate is declared after the text and so is destroyed before it. Detaching it keeps
    // the text from holding a pointer to a dead object.
    text.setDelegate(nullptr);
}

TEST(VSStyledTextStorage, LinksAndAttachments) {
    Fixture f;
    VSStyledTextStorage text(QStringLiteral("See www.example.org, mail me@example.com or https://a.b/c)."), f.base);
    text.detectLinks();
    EXPECT_EQ(text.attribute(T::Link, 4).toUrl(), QUrl(QStringLiteral("http://www.example.org")));
    kit::TextRange range;
    EXPECT_EQ(text.attribute(T::Link, 26, &range).toUrl(), QUrl(QStringLiteral("mailto:me@example.com")));
    EXPECT_EQ(range, kit::TextRange(26, 14));
    EXPECT_EQ(text.attribute(T::Link, 45).toUrl(), QUrl(QStringLiteral("https://a.b/c")));
    EXPECT_FALSE(text.attribute(T::Link, 57).isValid()); // the closing parenthesis

    auto file = kit::FileWrapper::regularFileWithContents("data", QStringLiteral("notes.txt"));
    kit::Error error;
    const kit::TextAttachment attachment = VSTextAttachment::attachmentWithFileWrapper(*file, &error);
    EXPECT_EQ(attachment.fileName(), QStringLiteral("notes.txt"));
    // A directory cannot become an attachment. It gives a null attachment and sets the error,
    // which the successful call before it shares.
    EXPECT_TRUE(
        VSTextAttachment::attachmentWithFileWrapper(*kit::FileWrapper::directoryWithFileWrappers(), &error).isNull());
    EXPECT_FALSE(error.isNull());

    auto shared = std::make_shared<VSStyledTextStorage>(QStringLiteral("x"), f.base);
    shared->appendAttributedString(VSTextAttachment::attributedStringWithAttachment(attachment));
    kit::UndoManager undo;
    // With grouping by event switched off, the test opens and closes the group itself, so that
    // undo() takes back exactly the one rename.
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    EXPECT_TRUE(shared->setAttachmentName(1, QStringLiteral("Notes"), &undo));
    undo.endUndoGrouping();
    EXPECT_EQ(shared->attachmentAtIndex(1).name(), QStringLiteral("Notes"));
    undo.undo();
    EXPECT_EQ(shared->attachmentAtIndex(1).name(), QStringLiteral("notes.txt"));
    // Index 0 holds the plain "x". Renaming there is refused with false and must not turn the
    // character into an attachment, as the index list below confirms.
    EXPECT_FALSE(shared->setAttachmentName(0, QStringLiteral("not an attachment")));
    EXPECT_EQ(shared->attachmentIndexes(), QList<int>{1});

    // From the pasteboard: the data, a name with the type's extension, and link-back data when it is some.
    auto pasteboard = kit::Pasteboard::pasteboardWithUniqueName();
    const QString linkBackType = QStringLiteral("org.example.link-back");
    pasteboard->declareTypes({kit::TypeIdentifiers::PNG, linkBackType}, nullptr);
    pasteboard->setData("png bytes", kit::TypeIdentifiers::PNG);
    pasteboard->setPropertyList(QVariantMap{{QStringLiteral("linkBackSourceApplicationName"), QStringLiteral("Draw")}},
                                linkBackType);
    const kit::TextAttachment image =
        VSTextAttachment::attachmentWithPasteboard(*pasteboard, kit::TypeIdentifiers::PNG);
    EXPECT_EQ(image.fileName(), QStringLiteral("Attachment.png"));
    EXPECT_TRUE(VSTextAttachment::linkBackDictionary(image).isEmpty());
    const kit::TextAttachment linked = VSTextAttachment::attachmentWithPasteboard(*pasteboard, linkBackType);
    EXPECT_EQ(VSTextAttachment::linkBackDictionary(linked).value(QStringLiteral("linkBackSourceApplicationName")),
              QStringLiteral("Draw"));
    // PDF was not among the declared types, so asking for it gives a null attachment and not an
    // empty file.
    EXPECT_TRUE(VSTextAttachment::attachmentWithPasteboard(*pasteboard, kit::TypeIdentifiers::PDF).isNull());
    pasteboard->releaseGlobally();
}

TEST(VSTextAttributes, StyleValuesAndTextAttributesMapBothWays) {
    Fixture f;
    auto style = VSStyle::create(f.context);
    // The cascade supplies the font family and size, which the style does not set itself. The
    // comparison further down includes both, so resolved values have to pass through the
    // attributes too.
    style->setCascadeStyles({f.base});
    style->setValue(QStringLiteral("double"), A::strikethroughStyle(), false);
    style->setValue(QStringLiteral("dash"), A::strikethroughPattern(), false);
    style->setValue(QColor(255, 255, 0), A::backgroundColor(), false);
    style->setValue(1, A::baselineSuperscript(), false);
    style->setValue(1.5, A::paragraphLineHeightMultiple(), false);
    const kit::TextAttributes attributes = VSTextAttributesForStyle(*style);
    // Style and pattern are two separate style values but share one integer attribute, combined
    // bit by bit. The way back has to split them again.
    EXPECT_EQ(attributes.value(T::Strikethrough).toInt(),
              kit::UnderlineStyle::Double | kit::UnderlineStyle::PatternDash);
    // An underline that is not set leaves the key out altogether, so code that only looks for the
    // key does not take it for underlined text.
    EXPECT_FALSE(attributes.contains(T::Underline));
    EXPECT_EQ(attributes.value(T::FontWeight).toInt(), 400);

    const VSAttributeValues values = VSStyleValuesForTextAttributes(attributes);
    for (const VSStyleAttribute* attribute :
         {A::strikethroughStyle(), A::strikethroughPattern(), A::backgroundColor(), A::baselineSuperscript(),
          A::paragraphLineHeightMultiple(), A::fontSize(), A::fontFamilyName()})
        EXPECT_EQ(values.value(attribute->key()), style->valueForAttribute(attribute))
            << attribute->key().toStdString();

    // Going from a style weight to a text weight may merge neighbours, so the test does not ask
    // for the same style weight back. It asks that a second trip changes nothing, which keeps
    // repeated conversions from drifting.
    for (int weight = 1; weight <= 14; ++weight)
        EXPECT_EQ(VSTextWeightForStyleWeight(VSStyleWeightForTextWeight(VSTextWeightForStyleWeight(weight))),
                  VSTextWeightForStyleWeight(weight));
    EXPECT_EQ(VSStyleWeightForTextWeight(700), 9);
}

TEST(VSTextSelectionStyle, WritesStayInTheSelectionAndParagraphValuesCoverParagraphs) {
    Fixture f;
    auto text = std::make_shared<VSStyledTextStorage>(QStringLiteral("one two three\nfour"), f.base);
    auto shared = VSStyle::create(f.context);
    shared->setValue(QColor(Qt::green), A::fontFillColor(), false);
    // One style object covers the whole first paragraph, indexes 0 to 12 and the newline at 13
    // excluded. A write to "two" at 4 to 6 must therefore split the run and leave this object as
    // it is.
    text->setStyle(shared, {0, 13});

    VSTextSelectionStyle selection(text, {4, 3}, QStringLiteral("Selected Text"));
    EXPECT_EQ(selection.selectionName(), QStringLiteral("Selected Text"));
    EXPECT_EQ(selection.valueForAttribute(A::fontFillColor()).value<QColor>(), QColor(Qt::green));
    // Style code that takes a list of styles can be handed a selection like any other style. The
    // temporary proxy is gone after the call, but the weight stays because it was written to the
    // text.
    VSStyle::setValueInStyles(9, A::fontWeight(),
                              {std::make_shared<VSTextSelectionStyle>(text, kit::TextRange{4, 3}, QStringLiteral("x"))},
                              false);
    const kit::AttributedString shown = text->attributedString();
    EXPECT_EQ(shown.attribute(T::FontWeight, 4).toInt(), 700);
    EXPECT_EQ(shown.attribute(T::FontWeight, 3).toInt(), 400);
    EXPECT_EQ(shown.attribute(T::FontWeight, 7).toInt(), 400);
    EXPECT_EQ(shown.attribute(T::ForegroundColor, 8).value<QColor>(), QColor(Qt::green));
    EXPECT_FALSE(shared->hasLocalValueForAttribute(A::fontWeight())); // the shared style was left alone

    // Alignment belongs to paragraphs, so the write spreads from 4 to 6 over the whole first
    // paragraph. Index 15, in "four", lies beyond the newline and keeps its natural alignment.
    selection.setValue(QStringLiteral("right"), A::paragraphAlignment(), false);
    const kit::AttributedString aligned = text->attributedString();
    for (int index : {0, 5, 12})
        EXPECT_EQ(aligned.paragraphStyle(index).alignment, kit::TextAlignment::Right) << index;
    EXPECT_EQ(aligned.paragraphStyle(15).alignment, kit::TextAlignment::Natural);
    EXPECT_FALSE(selection.setValue(QStringLiteral("sideways"), A::paragraphAlignment(), false));
}

TEST(VSStyleProxies, FilteredStylesReferencesAndFontDescriptors) {
    Fixture f;
    auto row = VSStyle::create(f.context);
    row->setCascadeStyles({f.base});
    // The filter limits writes to the fill colour and leaves reads open: a size write returns
    // false and changes nothing, while reading the size still finds 12 through the row's cascade.
    VSFilteredStyle filtered(row, {A::fontFillColor()});
    EXPECT_EQ(filtered.filteredStyle(), row);
    EXPECT_TRUE(filtered.setValue(QColor(Qt::red), A::fontFillColor(), false));
    EXPECT_FALSE(filtered.setValue(30.0, A::fontSize(), false));
    EXPECT_EQ(row->localValueForAttribute(A::fontFillColor()).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(row->hasLocalValueForAttribute(A::fontSize()));
    EXPECT_EQ(filtered.valueForAttribute(A::fontSize()).toDouble(), 12);

    VSStyleAttributeReference reference(row, A::backgroundColor());
    kit::Error error;
    // The string is refused although it names a colour: the value has to be of the attribute's own
    // type already.
    EXPECT_FALSE(reference.setValue(QStringLiteral("blue"), &error));
    EXPECT_FALSE(error.isNull());
    ASSERT_TRUE(reference.setValue(QColor(Qt::blue)));
    // The reference points at the very attribute it is assigned to. Reading it afterwards must
    // still give blue and must not chase itself.
    EXPECT_TRUE(row->setValueForAttributeKey(QVariant::fromValue(reference), A::backgroundColor()->key(), false));
    EXPECT_EQ(reference.currentValue().value<QColor>(), QColor(Qt::blue));

    QFont font(QStringLiteral("Serif"));
    font.setPointSizeF(18);
    font.setBold(true);
    // Writes only what differs from the inherited font: size 18 against 12, and bold as weight 9.
    // The second argument lists keys to write regardless, which is how the later call makes the
    // family local though the base already has it.
    row->setFontDescriptor(font, {});
    EXPECT_FALSE(row->hasLocalValueForAttribute(A::fontFamilyName())); // the base has it already
    EXPECT_EQ(row->localValueForAttribute(A::fontSize()).toDouble(), 18);
    EXPECT_EQ(row->localValueForAttribute(A::fontWeight()).toInt(), 9);
    row->setFontDescriptor(font, {A::fontFamilyName()->key()});
    EXPECT_TRUE(row->hasLocalValueForAttribute(A::fontFamilyName()));

    const QImage chit = row->chitWithSize(VSStyle::bestSingleChitSize(), 2.0);
    // The size is given in points and the image in pixels, so a scale of 2 doubles both sides. An
    // empty size gives a null image.
    EXPECT_EQ(chit.size(), VSStyle::bestSingleChitSize() * 2);
    EXPECT_TRUE(row->chitWithSize(QSize(0, 0), 1).isNull());
}
