/*
 * Gives scripts a view of a text that belongs to another object. Nothing is cached: each read or
 * edit asks the owner to lend the storage for the key, and changes are bracketed by beginEditing()
 * and endEditing() so that they count as one edit. Reads of font, size and colour look at the
 * first character, while writes cover the whole text. The last function hands out one such view
 * per owner and key for as long as somebody holds it.
 */
#include "Frameworks/VeskStyle/VSScriptText.h"

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Scripting/ScriptCommand.h"

#include <QHash>

namespace {

// Any name other than "font" and "size" means the fill colour.
const VSStyleAttribute* attributeNamed(const char* name) {
    const QLatin1StringView key(name);
    if (key == QLatin1StringView("font"))
        return VSStyleAttribute::fontFamilyName();
    if (key == QLatin1StringView("size"))
        return VSStyleAttribute::fontSize();
    return VSStyleAttribute::fontFillColor();
}

} // namespace

// The owner is held strongly, so it lives at least as long as the script text.
VSScriptText::VSScriptText(std::shared_ptr<VSScriptTextOwner> owner, QString key, kit::UndoManager* undoManager,
                           const void* attachmentOwner, std::shared_ptr<VSStyle> baseStyle,
                           kit::ScriptObjectSpecifier::Ptr specifier)
    : m_owner(std::move(owner))
    , m_key(std::move(key))
    , m_undoManager(undoManager)
    , m_attachmentOwner(attachmentOwner)
    , m_baseStyle(std::move(baseStyle))
    , m_specifier(std::move(specifier)) {}

std::shared_ptr<VSStyledTextStorage> VSScriptText::textStorage() const {
    return m_owner ? m_owner->lendScriptTextStorage(m_key) : nullptr;
}

QString VSScriptText::string() const {
    std::shared_ptr<VSStyledTextStorage> storage = textStorage();
    return storage ? storage->string() : QString();
}

// Falls back in steps: the first character's style, the storage's base style, the base style given
// at construction, and last the attribute's default. An empty text or an absent storage therefore
// still has an answer.
QVariant VSScriptText::firstCharacterValue(const char* attribute) const {
    const VSStyleAttribute* styleAttribute = attributeNamed(attribute);
    std::shared_ptr<VSStyledTextStorage> storage = textStorage();
    if (storage && !storage->isEmpty()) {
        const VSStyleList styles = storage->stylesForRange(kit::TextRange(0, 1));
        if (!styles.isEmpty() && styles.first())
            return styles.first()->valueForAttribute(styleAttribute);
    }
    const std::shared_ptr<VSStyle>& base = storage && storage->baseStyle() ? storage->baseStyle() : m_baseStyle;
    return base ? base->valueForAttribute(styleAttribute) : styleAttribute->defaultValue();
}

// Each run gets a style of its own with the value, as one edit of the lent storage that the owner writes back.
void VSScriptText::setWholeTextValue(const QVariant& value, const char* attribute) {
    const VSStyleAttribute* styleAttribute = attributeNamed(attribute);
    std::shared_ptr<VSStyledTextStorage> storage = textStorage();
    if (!storage || storage->isEmpty())
        return;
    // Runs are gathered before anything is written, so setting styles cannot shift or merge the
    // runs being walked.
    QList<std::pair<kit::TextRange, std::shared_ptr<VSStyle>>> runs;
    for (int index = 0; index < storage->length();) {
        kit::TextRange run;
        std::shared_ptr<VSStyle> own = storage->styleAtIndex(index, &run);
        // An empty run would leave index where it is and loop forever, so one character is taken
        // instead.
        if (run.length <= 0)
            run = kit::TextRange(index, 1);
        // The value goes into a new style and not into the run's present one, which other text may
        // share. A run without a style takes its context from the base style.
        std::shared_ptr<VSStyle> style = own ? VSStyle::createWithStyle(*own)
                                             : VSStyle::create(storage->baseStyle() ? storage->baseStyle()->context() : nullptr);
        style->setValue(value, styleAttribute, false);
        runs.append({run, style});
        index = run.end();
    }
    storage->beginEditing();
    for (const auto& [range, style] : runs)
        storage->setStyle(style, range);
    storage->endEditing();
}

QString VSScriptText::fontName() const {
    return firstCharacterValue("font").toString();
}

void VSScriptText::setFontName(const QString& family) {
    setWholeTextValue(family, "font");
}

double VSScriptText::fontSize() const {
    return firstCharacterValue("size").toDouble();
}

void VSScriptText::setFontSize(double size) {
    setWholeTextValue(size, "size");
}

QColor VSScriptText::color() const {
    return firstCharacterValue("color").value<QColor>();
}

void VSScriptText::setColor(const QColor& color) {
    setWholeTextValue(color, "color");
}

bool VSScriptText::findPatternForReplaceCommand(kit::ScriptCommand& command, FindPattern* pattern) {
    const kit::ScriptValue find = command.argument(QStringLiteral("Find"));
    // An empty search text must be refused: it would match everywhere without moving the search in
    // handleReplaceScriptCommand() forward.
    if (find.type() != kit::ScriptValue::Type::Text || find.toText().isEmpty()) {
        command.setScriptError(kit::ScriptError::ArgumentsWrong, kit::localized(QStringLiteral("No text to find was given.")));
        return false;
    }
    pattern->findString = find.toText();
    pattern->replaceString = command.argument(QStringLiteral("Replace")).toText();
    pattern->caseSensitive = command.argument(QStringLiteral("CaseSensitive")).toBool();
    return true;
}

// The result is empty in every case; a missing search text shows only as the error set on the
// command.
kit::ScriptValue VSScriptText::handleReplaceScriptCommand(kit::ScriptCommand& command) {
    FindPattern pattern;
    if (!findPatternForReplaceCommand(command, &pattern))
        return {};
    std::shared_ptr<VSStyledTextStorage> storage = textStorage();
    if (!storage)
        return {};
    const Qt::CaseSensitivity sensitivity = pattern.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QList<int> matches;
    const QString text = storage->string();
    // The search resumes after the whole match, so matches never overlap: "aa" in "aaa" is found
    // once, at 0.
    for (qsizetype at = text.indexOf(pattern.findString, 0, sensitivity); at >= 0;
         at = text.indexOf(pattern.findString, at + pattern.findString.length(), sensitivity))
        matches.append(int(at));
    if (matches.isEmpty())
        return {};
    // In "a-a" with "a" replaced by "xyz", the matches are 0 and 2. Replacing at 2 first leaves 0
    // valid and gives "xyz-xyz"; the other order would move the second match to 4.
    storage->beginEditing();
    // Last first, so the earlier matches keep their places.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it)
        storage->replaceCharacters(kit::TextRange(*it, int(pattern.findString.length())), pattern.replaceString);
    storage->endEditing();
    return {};
}

// Returns the text already held for this object and key, or has makeWith build one. The maker gets
// a constructor with owner and key filled in and supplies the rest. Without a maker, or when it
// returns null, the result is null and nothing is remembered.
std::shared_ptr<VSScriptText> VSPropertyScriptText::instanceForObject(const std::shared_ptr<VSScriptTextOwner>& object,
                                                                      const QString& key, const Maker& makeWith) {
    if (!object)
        return nullptr;
    // Both links are weak, so the table keeps neither owners nor texts alive.
    struct Held {
        std::weak_ptr<VSScriptTextOwner> owner;
        std::weak_ptr<VSScriptText> text;
    };
    static QHash<QPair<const void*, QString>, Held> held;
    const QPair<const void*, QString> slot(object.get(), key);
    auto it = held.find(slot);
    if (it != held.end()) {
        // The same owner (not another one at a reused address) and a text still held.
        if (std::shared_ptr<VSScriptText> text = it->text.lock(); text && it->owner.lock() == object)
            return text;
        // Erased before the maker runs, so no outdated entry stays behind if it makes nothing.
        held.erase(it);
    }
    // A weak owner lets the maker keep the constructor without keeping the object alive; called
    // after the object is gone, it gives null.
    std::weak_ptr<VSScriptTextOwner> weakOwner = object;
    const Constructor constructor = [weakOwner, key](kit::UndoManager* undoManager, const void* attachmentOwner,
                                                     std::shared_ptr<VSStyle> baseStyle,
                                                     kit::ScriptObjectSpecifier::Ptr specifier) {
        std::shared_ptr<VSScriptTextOwner> owner = weakOwner.lock();
        return owner ? std::make_shared<VSScriptText>(owner, key, undoManager, attachmentOwner, std::move(baseStyle),
                                              std::move(specifier))
                     : nullptr;
    };
    std::shared_ptr<VSScriptText> made = makeWith ? makeWith(constructor) : nullptr;
    if (made) {
        // Drop slots whose texts are gone, so the table stays as small as what scripts hold.
        for (auto stale = held.begin(); stale != held.end();)
            stale = stale->text.expired() ? held.erase(stale) : std::next(stale);
        held.insert(slot, {object, made});
    }
    return made;
}
