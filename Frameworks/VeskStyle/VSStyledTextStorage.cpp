/*
 * Holds text whose formatting lives in style objects: a run carries a shared VSStyle under
 * VSStyledTextStorageStyleKey, and a run without one shows the base style. Incoming attributed
 * text is split into such styles, which hold just what differs from the base, and attributedString
 * resolves them back into text attributes. Editing methods change m_text between beginEditing and
 * endEditing and report through edited, so the delegate gets one merged notice for the outermost
 * pair. The XML form carries runs and styles over the pasteboard, leaving out the base style.
 */
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"

#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskStyle/VSTextAttributes.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Text/HtmlReader.h"
#include "Platform/Text/RtfReader.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace T = kit::TextAttribute;
using StylePtr = std::shared_ptr<VSStyle>;

namespace {

// A missing value or one of another type gives null, which callers read as "this run uses the base
// style".
StylePtr styleFromVariant(const QVariant& value) {
    return value.value<StylePtr>();
}

// The text attributes of a run without the style key and without style-derived attributes.
kit::TextAttributes ownAttributes(const kit::TextAttributes& attributes) {
    kit::TextAttributes own;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (it.key() != VSStyledTextStorageStyleKey && !VSIsStyleTextAttributeKey(it.key()))
            own.insert(it.key(), it.value());
    return own;
}

// The counterpart of ownAttributes: the formatting part, which styledFromAttributed turns into a
// style instead of storing it on the run.
kit::TextAttributes styleAttributes(const kit::TextAttributes& attributes) {
    kit::TextAttributes part;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (VSIsStyleTextAttributeKey(it.key()))
            part.insert(it.key(), it.value());
    return part;
}

// The general message is translated; the reason is passed on as the caller wrote it.
kit::Error pasteboardError(const QString& reason) {
    return kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadCorruptFile,
                            QCoreApplication::translate("VSStyledTextStorage", "The styled text could not be read."),
                            reason);
}

} // namespace

void VSTextStorageDelegate::textStorageWillProcessEditing(VSStyledTextStorage*) {}
void VSTextStorageDelegate::textStorageDidProcessEditing(VSStyledTextStorage*, int, kit::TextRange, int) {}

// --- Making

VSStyledTextStorage::VSStyledTextStorage(std::shared_ptr<VSStyle> baseStyle)
    : m_baseStyle(std::move(baseStyle)) {}

// No run gets a style here, so the whole text shows the base style.
VSStyledTextStorage::VSStyledTextStorage(const QString& string, std::shared_ptr<VSStyle> baseStyle)
    : m_text(string)
    , m_baseStyle(std::move(baseStyle)) {}

// The text is converted in the body, not in the initializer list, because styledFromAttributed
// compares against m_baseStyle, which must be set by then.
VSStyledTextStorage::VSStyledTextStorage(const kit::AttributedString& text, std::shared_ptr<VSStyle> baseStyle)
    : m_baseStyle(std::move(baseStyle)) {
    m_text = styledFromAttributed(text);
}

// Takes over text and base style but not the delegate or an open edit. The base style stays shared
// with the original, while the run styles are cloned, so changing a run's style in one storage
// leaves the other alone.
VSStyledTextStorage::VSStyledTextStorage(const VSStyledTextStorage& other)
    : std::enable_shared_from_this<VSStyledTextStorage>()
    , m_text(other.m_text)
    , m_baseStyle(other.m_baseStyle) {
    cloneRunStyles();
}

// The text is swapped without beginEditing or edited, so an assignment sends the delegate no
// notice.
VSStyledTextStorage& VSStyledTextStorage::operator=(const VSStyledTextStorage& other) {
    if (this != &other) {
        m_text = other.m_text;
        m_baseStyle = other.m_baseStyle;
        cloneRunStyles();
    }
    return *this;
}

VSStyledTextStorage::~VSStyledTextStorage() = default;

// Replaces the run styles by clones after m_text was copied from another storage, since the copied
// runs still point to that storage's styles.
void VSStyledTextStorage::cloneRunStyles() {
    QHash<VSStyle*, StylePtr> clones;
    // A copy of the run list, because the loop changes m_text. It also keeps the old styles alive,
    // so the addresses used as keys in clones can't be reused meanwhile.
    const QList<kit::AttributeRun> runs = m_text.runs();
    for (const kit::AttributeRun& run : runs) {
        StylePtr style = styleFromVariant(run.attributes.value(VSStyledTextStorageStyleKey));
        if (!style)
            continue;
        // Runs that shared a style share its clone: runs with styles A, B, A end up with two
        // clones, not three, so changing the first still changes the third.
        StylePtr& clone = clones[style.get()];
        if (!clone) {
            clone = VSStyle::createWithStyle(*style);
            clone->setCascadeStyles(m_baseStyle ? VSStyleList{m_baseStyle} : VSStyleList{});
        }
        m_text.addAttribute(VSStyledTextStorageStyleKey, QVariant::fromValue(clone), run.range);
    }
}

// Run styles are changed in place, so the runs keep their pointers. Runs without a style need no
// change: they are resolved against m_baseStyle when asked.
void VSStyledTextStorage::setBaseStyle(const std::shared_ptr<VSStyle>& baseStyle) {
    if (baseStyle == m_baseStyle)
        return;
    beginEditing();
    m_baseStyle = baseStyle;
    for (const kit::AttributeRun& run : m_text.runs())
        if (StylePtr style = styleFromVariant(run.attributes.value(VSStyledTextStorageStyleKey)))
            style->setCascadeStyles(baseStyle ? VSStyleList{baseStyle} : VSStyleList{});
    // The whole text is reported, because a new base can alter the look of runs with and without a
    // style of their own.
    edited(VSTextStorageDelegate::EditedAttributes, m_text.fullRange(), 0);
    endEditing();
}

// --- Styles

StylePtr VSStyledTextStorage::runStyleFor(const VSAttributeValues& values) const {
    // Collects the values that the base style doesn't already give. If the base has size 12 and
    // the text asks for size 12 in red, only the color is kept, so a later change of the base size
    // still reaches the run.
    VSAttributeValues differing;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const VSStyleAttribute* attribute = VSStyleAttribute::attributeForKey(it.key());
        if (!attribute)
            continue;
        // Without a base style the attribute's default is the yardstick, so default values aren't
        // stored either.
        const QVariant inherited = m_baseStyle ? m_baseStyle->valueForAttribute(attribute) : attribute->defaultValue();
        if (!(inherited == it.value()))
            differing.insert(it.key(), it.value());
    }
    // Null tells the caller to leave the style key off the run.
    if (differing.isEmpty())
        return nullptr;
    // The new style joins the base style's context, and cascading from the base supplies the
    // values left out above.
    auto style = VSStyle::create(m_baseStyle ? m_baseStyle->context() : nullptr);
    style->setCascadeStyles(m_baseStyle ? VSStyleList{m_baseStyle} : VSStyleList{});
    style->setLocallyDefinedAttributes(differing);
    return style;
}

std::shared_ptr<VSStyle> VSStyledTextStorage::newStyleForTextAttributes(const kit::TextAttributes& attributes) const {
    return runStyleFor(VSStyleValuesForTextAttributes(attributes));
}

kit::TextAttributes VSStyledTextStorage::copyTextAttributesFromStyle(const VSStyle& style) {
    return VSTextAttributesForStyle(style);
}

// Splits each run in two: its formatting becomes a style, looked up in made or created, and its
// other attributes, such as links, stay on the run.
kit::AttributedString VSStyledTextStorage::styledFromAttributed(const kit::AttributedString& text) const {
    // Runs with equal formatting share one style, so they stay one run.
    QList<std::pair<kit::TextAttributes, StylePtr>> made;
    QList<kit::AttributeRun> runs;
    for (const kit::AttributeRun& run : text.runs()) {
        const kit::TextAttributes formatting = styleAttributes(run.attributes);
        StylePtr style;
        // A separate flag, because a null style is a valid entry: it says that this formatting
        // equals the base style and needn't be compared again.
        bool found = false;
        for (const auto& entry : made)
            if (entry.first == formatting) {
                style = entry.second;
                found = true;
                break;
            }
        if (!found) {
            style = newStyleForTextAttributes(formatting);
            made.append({formatting, style});
        }
        kit::TextAttributes attributes = ownAttributes(run.attributes);
        if (style)
            attributes.insert(VSStyledTextStorageStyleKey, QVariant::fromValue(style));
        if (!attributes.contains(T::Attachment)) {
            runs.append({run.range, attributes});
            continue;
        }
        // An attachment belongs to its attachment character only; other characters of the run lose it.
        kit::TextAttributes plain = attributes;
        plain.remove(T::Attachment);
        // Cuts the run into single characters. A run of three characters with an attachment
        // character in the middle becomes three runs, and the middle one alone keeps the
        // attachment.
        for (int i = run.range.location; i < run.range.end(); ++i)
            runs.append(
                {kit::TextRange(i, 1), text.string()[i] == QChar(kit::AttachmentCharacter) ? attributes : plain});
    }
    return kit::AttributedString::fromRuns(text.string(), runs);
}

// Works on a copy, so the source keeps its styles and its base. The cloned run styles move under
// this storage's base, and runs without a style take on the look of that base. With equal bases
// setBaseStyle returns at once, as the copy constructor has already set the cascade.
kit::AttributedString VSStyledTextStorage::styledFromStorage(const VSStyledTextStorage& text) const {
    VSStyledTextStorage copy(text);
    copy.setBaseStyle(m_baseStyle);
    return copy.m_text;
}

// Lists the styles in text order without duplicates, with the base style standing in for runs that
// have none. The list is empty only if no style and no base style is found.
VSStyleList VSStyledTextStorage::stylesForRange(kit::TextRange range) const {
    VSStyleList styles;
    auto add = [&](const StylePtr& style) {
        const StylePtr s = style ? style : m_baseStyle;
        if (s && !styles.contains(s))
            styles.append(s);
    };
    // Must come before the clamp below, whose upper bound would be -1 for an empty text.
    if (m_text.isEmpty()) {
        add(nullptr);
        return styles;
    }
    range = range.intersected(m_text.fullRange());
    // An empty range is a caret and takes the style of the character before it: location 5 asks
    // index 4, and location 0 is clamped to index 0.
    if (range.isEmpty()) {
        add(styleAtIndex(std::clamp(range.location - 1, 0, length() - 1)));
        return styles;
    }
    m_text.enumerateAttribute(VSStyledTextStorageStyleKey, range,
                              [&](const QVariant& value, kit::TextRange, bool*) { add(styleFromVariant(value)); });
    return styles;
}

// Null means either an index outside the text or a run without a style; callers fall back to the
// base style in the second case.
std::shared_ptr<VSStyle> VSStyledTextStorage::styleAtIndex(int index, kit::TextRange* effectiveRange) const {
    if (index < 0 || index >= length()) {
        // The effective range is set even for a bad index, to an empty one inside the text: index
        // 12 in a text of 10 characters gives location 10, length 0.
        if (effectiveRange)
            *effectiveRange = kit::TextRange(std::clamp(index, 0, length()), 0);
        return nullptr;
    }
    return styleFromVariant(m_text.attribute(VSStyledTextStorageStyleKey, index, effectiveRange));
}

// A null style takes the style key off, so the range falls back to the base style. An empty or
// outside range changes nothing and sends no notice.
void VSStyledTextStorage::setStyle(const std::shared_ptr<VSStyle>& style, kit::TextRange range) {
    range = range.intersected(m_text.fullRange());
    if (range.isEmpty())
        return;
    beginEditing();
    if (style) {
        // The caller's own object is stored unless it is a named style, so later changes to that
        // object show in this range.
        StylePtr runStyle = style;
        if (style->isNamedStyle()) {
            // A named style is shared by the whole document: the run gets a style of its own inheriting it.
            runStyle = VSStyle::create(style->context());
            runStyle->addInheritedStyle(style);
            runStyle->setCascadeStyles(m_baseStyle ? VSStyleList{m_baseStyle} : VSStyleList{});
        } else if (m_baseStyle && style != m_baseStyle && !style->isInfluencedByStyle(m_baseStyle.get())) {
            // Without the base in its cascade, the style would ignore the base's values. It is
            // appended after the existing cascade styles, and this alters the caller's style
            // itself. The base style is excluded by the test above, as it would otherwise cascade
            // from itself.
            style->setCascadeStyles(style->cascadeStyles() + VSStyleList{m_baseStyle});
        }
        m_text.addAttribute(VSStyledTextStorageStyleKey, QVariant::fromValue(runStyle), range);
    } else {
        m_text.removeAttribute(VSStyledTextStorageStyleKey, range);
    }
    edited(VSTextStorageDelegate::EditedAttributes, range, 0);
    endEditing();
}

// Gives each run piece in the range a style that no other text uses, so the caller can change the
// returned styles without touching text elsewhere. First the pieces are collected while the text
// stays as it is; then the styles are set in one edit.
VSStyleList VSStyledTextStorage::isolateStylesInRange(kit::TextRange range) {
    range = range.intersected(m_text.fullRange());
    QList<std::pair<kit::TextRange, StylePtr>> pieces;
    for (int index = range.location; index < range.end();) {
        kit::TextRange run;
        StylePtr style = styleAtIndex(index, &run);
        const kit::TextRange piece = run.intersected(range);
        // Moves on by at least one character, so the loop ends even if a piece came back empty.
        index = std::max(piece.end(), index + 1);
        // The run's style can be kept only if the run lies wholly inside the range. If the range
        // covers 2 to 5 of a run from 0 to 8, the piece needs a style of its own.
        if (style && run == piece) {
            // Already the run's alone unless another run uses the same style.
            bool shared = false;
            // Searches the whole text for another run with the same style. As nothing has been
            // changed yet, two runs in the range that share a style both count as shared, and both
            // get a copy.
            m_text.enumerateAttribute(VSStyledTextStorageStyleKey, m_text.fullRange(),
                                      [&](const QVariant& value, kit::TextRange r, bool* stop) {
                                          if (r != run && styleFromVariant(value) == style)
                                              *stop = shared = true;
                                      });
            if (!shared) {
                pieces.append({piece, style});
                continue;
            }
        }
        // A shared or partly covered style is copied; a run without a style gets an empty one,
        // which shows the base style until the caller sets values in it.
        StylePtr own =
            style ? VSStyle::createWithStyle(*style) : VSStyle::create(m_baseStyle ? m_baseStyle->context() : nullptr);
        own->setCascadeStyles(m_baseStyle ? VSStyleList{m_baseStyle} : VSStyleList{});
        pieces.append({piece, own});
    }
    VSStyleList styles;
    beginEditing();
    for (const auto& [piece, style] : pieces) {
        // Kept styles are already in place, so a range that needs no new styles causes no notice
        // of a finished edit.
        if (styleAtIndex(piece.location) != style)
            setStyle(style, piece);
        styles.append(style);
    }
    endEditing();
    return styles;
}

// --- Resolved text

kit::AttributedString VSStyledTextStorage::attributedString() const {
    // Caches the text attributes by style, so a style used in many runs is resolved once for each
    // call.
    QHash<VSStyle*, kit::TextAttributes> resolved;
    QList<kit::AttributeRun> runs;
    for (const kit::AttributeRun& run : m_text.runs()) {
        StylePtr style = styleFromVariant(run.attributes.value(VSStyledTextStorageStyleKey));
        if (!style)
            style = m_baseStyle;
        // The result carries plain text attributes: ownAttributes drops the style key, and the
        // values resolved from the style are added below.
        kit::TextAttributes attributes = ownAttributes(run.attributes);
        if (style) {
            auto it = resolved.find(style.get());
            if (it == resolved.end())
                it = resolved.insert(style.get(), VSTextAttributesForStyle(*style));
            for (auto a = it->begin(); a != it->end(); ++a)
                attributes.insert(a.key(), a.value());
        }
        runs.append({run.range, attributes});
    }
    return kit::AttributedString::fromRuns(m_text.string(), runs);
}

// Formatting in the text becomes run styles under the present base style.
void VSStyledTextStorage::setAttributedString(const kit::AttributedString& text) {
    beginEditing();
    // Read before the text is replaced, for the change in length: going from 10 characters to 4
    // reports -6.
    const int oldLength = length();
    m_text = styledFromAttributed(text);
    edited(VSTextStorageDelegate::EditedCharacters | VSTextStorageDelegate::EditedAttributes, m_text.fullRange(),
           length() - oldLength);
    endEditing();
}

std::unique_ptr<QTextDocument> VSStyledTextStorage::toTextDocument() const {
    return attributedString().toTextDocument();
}

VSStyledTextStorage VSStyledTextStorage::fromTextDocument(const QTextDocument& document,
                                                          std::shared_ptr<VSStyle> baseStyle) {
    return VSStyledTextStorage(kit::AttributedString::fromTextDocument(document), std::move(baseStyle));
}

// Compares the resolved look, not the styles: a run style and a base style that yield the same
// text attributes count as equal.
bool VSStyledTextStorage::isEqualToStorage(const VSStyledTextStorage& other) const {
    return attributedString() == other.attributedString();
}

// --- Editing

void VSStyledTextStorage::beginEditing() {
    // Calls can nest. Only the outermost one, which finds the depth at 0, tells the delegate, and
    // it does so before the text changes.
    if (m_editingDepth++ == 0 && m_delegate)
        m_delegate->textStorageWillProcessEditing(this);
}

void VSStyledTextStorage::endEditing() {
    // An endEditing without a matching beginEditing is ignored, so the depth can't go negative.
    if (m_editingDepth == 0)
        return;
    // Inner calls leave the pending edit to the outermost one. If edited was never called, the
    // pair ends without textStorageDidProcessEditing.
    if (--m_editingDepth > 0 || m_pendingMask == 0)
        return;
    // The pending state is emptied before the delegate is called. The delegate may edit the
    // storage itself, and that edit then starts from a clean state and sends its own notices.
    const int mask = std::exchange(m_pendingMask, 0);
    const kit::TextRange range = std::exchange(m_pendingRange, {});
    const int delta = std::exchange(m_pendingDelta, 0);
    if (m_delegate)
        m_delegate->textStorageDidProcessEditing(this, mask, range, delta);
    // Runs after the delegate, and also when there is none.
    didProcessEditing(mask);
}

// Records a change for the notice that endEditing sends. Call it after m_text was changed and
// before the matching endEditing; range is in the coordinates of the text after the change, and
// changeInLength is new length minus old.
void VSStyledTextStorage::edited(int mask, kit::TextRange range, int changeInLength) {
    if (m_pendingMask == 0) {
        m_pendingRange = range;
    } else {
        // Keep the earlier range in the coordinates after this edit.
        if (range.location <= m_pendingRange.location)
            m_pendingRange.location = std::max(0, m_pendingRange.location + changeInLength);
        else if (range.location < m_pendingRange.end())
            m_pendingRange.length = std::max(0, m_pendingRange.length + changeInLength);
        // One range covers both edits, along with the unchanged text between them: (0, 2) and (8,
        // 1) are reported as (0, 9).
        m_pendingRange = m_pendingRange.united(range);
    }
    m_pendingMask |= mask;
    m_pendingDelta += changeInLength;
    // Cuts the range to the present text, which may be shorter after a deletion. This is why
    // m_text must already be changed.
    m_pendingRange = m_pendingRange.intersected(kit::TextRange(0, length()));
}

// The range is first cut to the text. Replacing four characters by two reports a range of length 2
// and a change of -2.
void VSStyledTextStorage::replaceCharacters(kit::TextRange range, const QString& string) {
    range = range.intersected(m_text.fullRange());
    beginEditing();
    m_text.replaceCharacters(range, string);
    edited(VSTextStorageDelegate::EditedCharacters, kit::TextRange(range.location, int(string.size())),
           int(string.size()) - range.length);
    endEditing();
}

// The text is converted before it goes in, so its formatting arrives as run styles under this
// storage's base.
void VSStyledTextStorage::replaceCharacters(kit::TextRange range, const kit::AttributedString& text) {
    range = range.intersected(m_text.fullRange());
    beginEditing();
    m_text.replaceCharacters(range, styledFromAttributed(text));
    edited(VSTextStorageDelegate::EditedCharacters | VSTextStorageDelegate::EditedAttributes,
           kit::TextRange(range.location, text.length()), text.length() - range.length);
    endEditing();
}

// Inserts clones of the other storage's run styles, moved under this base, so the two storages
// don't share run styles afterwards.
void VSStyledTextStorage::replaceCharacters(kit::TextRange range, const VSStyledTextStorage& text) {
    range = range.intersected(m_text.fullRange());
    beginEditing();
    m_text.replaceCharacters(range, styledFromStorage(text));
    edited(VSTextStorageDelegate::EditedCharacters | VSTextStorageDelegate::EditedAttributes,
           kit::TextRange(range.location, text.length()), text.length() - range.length);
    endEditing();
}

// Uses the overload for attributed text, so formatting keys among the attributes become a run
// style and the others stay on the run.
void VSStyledTextStorage::appendString(const QString& string, const kit::TextAttributes& attributes) {
    replaceCharacters(kit::TextRange(length(), 0), kit::AttributedString(string, attributes));
}

void VSStyledTextStorage::appendAttributedString(const kit::AttributedString& text) {
    replaceCharacters(kit::TextRange(length(), 0), text);
}

void VSStyledTextStorage::appendStyledText(const VSStyledTextStorage& text) {
    replaceCharacters(kit::TextRange(length(), 0), text);
}

// Deletion is a replacement by nothing: the notice carries an empty range at the place of the cut
// and a negative change in length.
void VSStyledTextStorage::deleteCharacters(kit::TextRange range) {
    replaceCharacters(range, QString());
}

void VSStyledTextStorage::addAttribute(const QString& key, const QVariant& value, kit::TextRange range) {
    if (key == VSStyledTextStorageStyleKey || VSIsStyleTextAttributeKey(key))
        return; // formatting goes through styles
    range = range.intersected(m_text.fullRange());
    beginEditing();
    m_text.addAttribute(key, value, range);
    edited(VSTextStorageDelegate::EditedAttributes, range, 0);
    endEditing();
}

void VSStyledTextStorage::removeAttribute(const QString& key, kit::TextRange range) {
    // Formatting keys are ignored here as in addAttribute; setStyle with a null style takes a
    // run's style off.
    if (key == VSStyledTextStorageStyleKey || VSIsStyleTextAttributeKey(key))
        return;
    range = range.intersected(m_text.fullRange());
    beginEditing();
    m_text.removeAttribute(key, range);
    edited(VSTextStorageDelegate::EditedAttributes, range, 0);
    endEditing();
}

// Reads what is stored on the run. Formatting is held in the styles, so its resolved values come
// from attributedString instead.
QVariant VSStyledTextStorage::attribute(const QString& key, int index, kit::TextRange* effectiveRange) const {
    // Unlike styleAtIndex, this leaves effectiveRange untouched for an index outside the text.
    if (index < 0 || index >= length())
        return {};
    return m_text.attribute(key, index, effectiveRange);
}

// --- Links and attachments

void VSStyledTextStorage::detectLinks() {
    static const QRegularExpression pattern(
        QStringLiteral("\\b(?:(?:https?|ftp)://|mailto:|www\\.)[^\\s<>\"]+|\\b[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)+\\b"));
    beginEditing();
    // Adding links changes attributes but no characters, so the positions of later matches stay
    // right.
    auto it = pattern.globalMatch(string());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString text = match.captured(0);
        // Sentence punctuation after an address is not part of it.
        while (!text.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(text.back()))
            text.chop(1);
        // Punctuation is cut from the end only, so the start of the match still holds, and the
        // length comes from the shortened text.
        const kit::TextRange range(int(match.capturedStart(0)), int(text.size()));
        // A range that already has a link somewhere is left alone, so running the detection again
        // doesn't replace links.
        if (text.isEmpty() || m_text.containsAttribute(T::Link, range))
            continue;
        QUrl url;
        if (text.startsWith(QLatin1String("www.")))
            url = QUrl(QStringLiteral("http://") + text);
        else if (!text.contains(QLatin1String("://")) && !text.startsWith(QLatin1String("mailto:")))
            url = QUrl(QStringLiteral("mailto:") + text);
        else
            url = QUrl(text);
        if (!url.isValid())
            continue;
        m_text.addAttribute(T::Link, url, range);
        // Reported for each link added, so a pass that finds nothing new sends no notice of a
        // finished edit.
        edited(VSTextStorageDelegate::EditedAttributes, range, 0);
    }
    endEditing();
}

kit::TextAttachment VSStyledTextStorage::attachmentAtIndex(int index) const {
    if (index < 0 || index >= length())
        return {};
    return m_text.attachment(index);
}

// An attachment character without an attachment behind it is ordinary text and isn't listed.
QList<int> VSStyledTextStorage::attachmentIndexes() const {
    QList<int> indexes;
    const QString& s = string();
    for (int i = 0; i < s.size(); ++i)
        if (s[i] == QChar(kit::AttachmentCharacter) && !m_text.attachment(i).isNull())
            indexes.append(i);
    return indexes;
}

// Finds the first equal attachment. If there is none, the result is an empty range at the end of
// the text, so callers must test its length.
kit::TextRange VSStyledTextStorage::rangeOfAttachment(const kit::TextAttachment& attachment) const {
    for (int index : attachmentIndexes())
        if (m_text.attachment(index) == attachment)
            return kit::TextRange(index, 1);
    return kit::TextRange(length(), 0);
}

// Returns false if there is no attachment at index or the new one is null. An equal attachment
// counts as success but makes no edit and no undo step.
bool VSStyledTextStorage::replaceAttachment(int index, const kit::TextAttachment& attachment,
                                            kit::UndoManager* undoManager) {
    const kit::TextAttachment old = attachmentAtIndex(index);
    if (old.isNull() || attachment.isNull())
        return false;
    if (old == attachment)
        return true;
    beginEditing();
    m_text.addAttribute(T::Attachment, QVariant::fromValue(attachment), kit::TextRange(index, 1));
    edited(VSTextStorageDelegate::EditedAttributes, kit::TextRange(index, 1), 0);
    endEditing();
    // Undo needs a storage held by a shared_ptr; for others the lock gives null and nothing is
    // registered. The undo step holds self, so the storage lives as long as the step does. Undoing
    // calls this method again, which registers the opposite change and so provides redo. The index
    // is remembered as a number, so later text changes must be undone first.
    if (auto self = weak_from_this().lock(); self && undoManager)
        undoManager->registerUndo(
            this, [self, index, old, undoManager] { self->replaceAttachment(index, old, undoManager); });
    return true;
}

// Stores the renamed attachment through replaceAttachment, so renaming gets the same undo step and
// notices as a replacement.
bool VSStyledTextStorage::setAttachmentName(int index, const QString& name, kit::UndoManager* undoManager) {
    kit::TextAttachment attachment = attachmentAtIndex(index);
    if (attachment.isNull())
        return false;
    attachment.setName(name);
    return replaceAttachment(index, attachment, undoManager);
}

// --- Pasteboard data

namespace {
// Written on the root element. The reader compares local element names and doesn't look at the
// namespace.
const QString xmlNamespace = QStringLiteral("urn:tandrel:styled-text");
}

// Writes a table of styles first and then the runs, which refer to it by id, so the reader can
// resolve the ids in a single pass. The base style isn't written: pasted text cascades from the
// base of the storage it is read into.
QByteArray VSStyledTextStorage::xmlPasteboardData() const {
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(xmlNamespace);
    xml.writeStartElement(QStringLiteral("styled-text"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));

    QHash<VSStyle*, QString> ids;
    const QList<kit::AttributeRun> runs = m_text.runs();
    xml.writeStartElement(QStringLiteral("styles"));
    for (const kit::AttributeRun& run : runs) {
        StylePtr style = styleFromVariant(run.attributes.value(VSStyledTextStorageStyleKey));
        if (!style || ids.contains(style.get()))
            continue;
        // Ids count up from s1 in order of first use. Runs with styles A, none, B, A refer to s1,
        // nothing, s2, s1.
        const QString id = QStringLiteral("s%1").arg(ids.size() + 1);
        ids.insert(style.get(), id);
        xml.writeStartElement(QStringLiteral("style"));
        xml.writeAttribute(QStringLiteral("id"), id);
        // Named styles are written by identifier, not by value, so the reader can link to the
        // style of that identifier in its own document. Other inherited styles are left out.
        for (const StylePtr& inherited : style->inheritedStyles())
            if (auto* named = dynamic_cast<VSNamedStyle*>(inherited.get())) {
                xml.writeEmptyElement(QStringLiteral("inherits"));
                xml.writeAttribute(QStringLiteral("named-style"), named->identifier());
            }
        // Only the style's own values are written; inherited and cascading ones are found again
        // through the links the reader sets up.
        for (const VSStyleAttribute* attribute : style->locallyDefinedAttributes()) {
            xml.writeStartElement(QStringLiteral("value"));
            xml.writeAttribute(QStringLiteral("key"), attribute->key());
            xml.writeCharacters(attribute->stringFromValue(style->localValueForAttribute(attribute)));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

    for (const kit::AttributeRun& run : runs) {
        xml.writeStartElement(QStringLiteral("run"));
        if (StylePtr style = styleFromVariant(run.attributes.value(VSStyledTextStorageStyleKey)))
            xml.writeAttribute(QStringLiteral("style"), ids.value(style.get()));
        const QUrl link = run.attributes.value(T::Link).toUrl();
        // A run without a link gives an empty URL, which isn't valid, so no attribute is written.
        // The fully encoded form suits the strict parsing on reading.
        if (link.isValid())
            xml.writeAttribute(QStringLiteral("link"), link.toString(QUrl::FullyEncoded));
        const kit::TextAttachment attachment = run.attributes.value(T::Attachment).value<kit::TextAttachment>();
        const QString text = string().mid(run.range.location, run.range.length);
        // Written as an attachment only if the run is exactly the one attachment character;
        // anything else goes out as literal text.
        if (!attachment.isNull() && text == QString(QChar(kit::AttachmentCharacter))) {
            xml.writeStartElement(QStringLiteral("attachment"));
            xml.writeAttribute(QStringLiteral("file-name"), attachment.fileName());
            if (attachment.name() != attachment.fileName())
                xml.writeAttribute(QStringLiteral("name"), attachment.name());
            // An XML attribute holds text only, so the property list is written in binary form and
            // then as Base64. Properties that a property list can't hold are left out.
            if (!attachment.properties().isEmpty() && kit::PropertyList::isValid(attachment.properties()))
                xml.writeAttribute(QStringLiteral("properties"),
                                   QString::fromLatin1(kit::PropertyList::write(attachment.properties(),
                                                                                kit::PropertyList::Format::Binary)
                                                           .toBase64()));
            xml.writeCharacters(QString::fromLatin1(attachment.contents().toBase64()));
            xml.writeEndElement();
        } else {
            xml.writeTextElement(QStringLiteral("lit"), text);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

// Rebuilds styles and runs under the given base style. Unknown elements are skipped, while
// malformed XML gives null and an error, never a partly filled storage.
std::unique_ptr<VSStyledTextStorage> VSStyledTextStorage::fromXMLPasteboardData(const QByteArray& data,
                                                                                std::shared_ptr<VSStyle> baseStyle,
                                                                                kit::Error* error) {
    auto storage = std::make_unique<VSStyledTextStorage>(baseStyle);
    const std::shared_ptr<VSStyleContext> context = baseStyle ? baseStyle->context() : nullptr;
    QHash<QString, StylePtr> styles;
    QString text;
    QList<kit::AttributeRun> runs;
    QXmlStreamReader xml(data);
    auto fail = [&](const QString& reason) {
        kit::Error::assign(error, pasteboardError(reason));
        return nullptr;
    };

    // Data that isn't XML also ends here, because the reader then finds no start element.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("styled-text"))
        return fail(QStringLiteral("Not styled text."));
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("styles")) {
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("style")) {
                    xml.skipCurrentElement();
                    continue;
                }
                auto style = VSStyle::create(context);
                style->setCascadeStyles(baseStyle ? VSStyleList{baseStyle} : VSStyleList{});
                const QString id = xml.attributes().value(QStringLiteral("id")).toString();
                VSAttributeValues values;
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("inherits")) {
                        const QString named = xml.attributes().value(QStringLiteral("named-style")).toString();
                        // The named style is looked up in the base style's context. If it isn't
                        // there, the style is still read and just lacks that parent. Inserting at
                        // the end keeps the order in which the parents were written.
                        if (context)
                            if (auto namedStyle = context->namedStyleList().styleWithIdentifier(named))
                                style->insertInheritedStyle(namedStyle, int(style->inheritedStyles().size()));
                        // Reads past the end tag. Otherwise the next readNextStartElement would
                        // meet that tag, return false and end the loop, losing the values that
                        // follow.
                        xml.skipCurrentElement();
                    } else if (xml.name() == QLatin1String("value")) {
                        const QString key = xml.attributes().value(QStringLiteral("key")).toString();
                        // Moves the reader to the end tag as well, so no skip is needed in this
                        // branch; the key has to be read before.
                        const QString string = xml.readElementText();
                        // Values of attributes this program doesn't know, or can't read, are left out.
                        if (const VSStyleAttribute* attribute = VSStyleAttribute::attributeForKey(key)) {
                            const QVariant value = attribute->valueFromString(string);
                            if (value.isValid())
                                values.insert(key, value);
                        }
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                // The values are gathered first and set together, once the style's parents are in
                // place.
                style->setLocallyDefinedAttributes(values);
                styles.insert(id, style);
            }
        } else if (xml.name() == QLatin1String("run")) {
            kit::TextAttributes attributes;
            // An id not in the table gives null, and the run then shows the base style. The styles
            // must therefore come before the runs that use them.
            if (StylePtr style = styles.value(xml.attributes().value(QStringLiteral("style")).toString()))
                attributes.insert(VSStyledTextStorageStyleKey, QVariant::fromValue(style));
            const QString link = xml.attributes().value(QStringLiteral("link")).toString();
            if (!link.isEmpty())
                attributes.insert(T::Link, QUrl(link, QUrl::StrictMode));
            QString runText;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("lit")) {
                    runText += xml.readElementText();
                } else if (xml.name() == QLatin1String("attachment")) {
                    kit::TextAttachment attachment(xml.attributes().value(QStringLiteral("file-name")).toString(), {});
                    const QString name = xml.attributes().value(QStringLiteral("name")).toString();
                    if (!name.isEmpty())
                        attachment.setName(name);
                    const QByteArray properties =
                        QByteArray::fromBase64(xml.attributes().value(QStringLiteral("properties")).toLatin1());
                    if (!properties.isEmpty()) {
                        const QVariantMap map = kit::PropertyList::read(properties).toMap();
                        for (auto it = map.begin(); it != map.end(); ++it)
                            attachment.setProperty(it.key(), it.value());
                    }
                    // The contents come last, because readElementText moves the reader to the end
                    // tag, where the attributes read above are no longer available.
                    attachment.setContents(QByteArray::fromBase64(xml.readElementText().toLatin1()));
                    attributes.insert(T::Attachment, QVariant::fromValue(attachment));
                    runText += QChar(kit::AttachmentCharacter);
                } else {
                    xml.skipCurrentElement();
                }
            }
            // A run without text is dropped. The others follow one another without gaps: with five
            // characters read so far, a run of three gets location 5, length 3, so the range must
            // be made before text grows.
            if (!runText.isEmpty()) {
                runs.append({kit::TextRange(int(text.size()), int(runText.size())), attributes});
                text += runText;
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // On malformed XML readNextStartElement just returns false, which looks like the end of an
    // element. Only this check tells the two apart.
    if (xml.hasError())
        return fail(xml.errorString());
    // The runs already carry their styles, so the text is set directly rather than through
    // styledFromAttributed.
    storage->m_text = kit::AttributedString::fromRuns(text, runs);
    return storage;
}

// Picks the reader by pasteboard type. Both of the storage's own types hold the same XML, while
// RTF and HTML pass through attributed text, so their formatting becomes run styles with what
// differs from the base.
std::unique_ptr<VSStyledTextStorage> VSStyledTextStorage::fromPasteboardData(const QByteArray& data,
                                                                             const QString& type,
                                                                             std::shared_ptr<VSStyle> baseStyle,
                                                                             kit::Error* error) {
    if (type == VSStyledTextStoragePboardType || type == VSStyledTextStorageOldPboardType)
        return fromXMLPasteboardData(data, std::move(baseStyle), error);
    if (type == kit::TypeIdentifiers::RTF) {
        // A local error shows whether reading failed, whatever the caller passed in; an empty text
        // alone wouldn't tell.
        kit::Error failure;
        const kit::AttributedString text = kit::attributedStringFromRtf(data, &failure);
        if (failure) {
            kit::Error::assign(error, failure);
            return nullptr;
        }
        return std::make_unique<VSStyledTextStorage>(text, std::move(baseStyle));
    }
    if (type == kit::TypeIdentifiers::HTML) {
        kit::Error failure;
        const kit::AttributedString text = kit::attributedStringFromHtml(data, &failure);
        if (failure) {
            kit::Error::assign(error, failure);
            return nullptr;
        }
        return std::make_unique<VSStyledTextStorage>(text, std::move(baseStyle));
    }
    // Plain text can't fail: fromUtf8 puts replacement characters for invalid bytes. Tabs stay in
    // the text as characters, and no run gets a style.
    if (type == kit::TypeIdentifiers::UTF8PlainText || type == kit::TypeIdentifiers::PlainText ||
        type == VSExcelTabbedText1PboardType)
        return std::make_unique<VSStyledTextStorage>(QString::fromUtf8(data), std::move(baseStyle));
    kit::Error::assign(error, pasteboardError(QStringLiteral("Unsupported pasteboard type %1.").arg(type)));
    return nullptr;
}
