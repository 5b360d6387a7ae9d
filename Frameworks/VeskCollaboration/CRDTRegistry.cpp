/*
 * Turns local edits of cell texts and trees into binary payloads for the session, and takes the
 * payloads of other peers back into the same state. A local change is applied to the replicated
 * text or tree first, then encoded and sent; a remote payload is parsed completely, checked, and
 * only then applied. Writer and reader must agree byte for byte, so a change to one encode method
 * needs the matching change in applyRemoteEdit. Texts come into being lazily through sharedText,
 * while trees must be added before a move can name them. Local changes and accepted remote ones
 * both go through m_counter, which numbers new locations.
 */
#include "Frameworks/VeskCollaboration/CRDTRegistry.h"

#include "Frameworks/VeskCollaboration/Collaboration.h"

#include <QtEndian>

namespace {

// The first byte of each payload. The values go over the wire, so renumbering them would make
// peers misread each other; 0 stays unused, which is also what the reader yields for an empty
// payload.
enum class PayloadKind : quint8 { Text = 1, Move = 2, Styles = 3 };
enum class TextOperationKind : quint8 { Insert = 1, Delete = 2 };
// The smallest text operation on the wire: a removal, its kind and identity (8 + 8 + 4).
constexpr qsizetype smallestTextOperation = 1 + 20;
// The smallest formatting on the wire: identity (20), stamp (16), an empty form's length (2).
constexpr qsizetype smallestStyle = 38;
// The number of every cell's text as the session began: the same on every peer.
const CRDTLocation initialTextLocation(0, 0);

// Fills in the error and returns false, so a check can end with `return refuse(...)`.
bool refuse(kit::Error* error, const QString& reason) {
    kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                               QStringLiteral("The edit was refused."), reason));
    return false;
}

// Builds a payload with numbers in big-endian order, whatever the machine's own order. A location
// takes 16 bytes and a character's identity 20; the smallest sizes above are counted from these,
// so they must follow a change here.
class PayloadWriter {
public:
    void u8(quint8 value) { m_bytes.append(char(value)); }
    void u16(quint16 value) { append(value); }
    void u32(quint32 value) { append(value); }
    void u64(quint64 value) { append(value); }
    void location(const CRDTLocation& location) {
        u64(quint64(location.editor));
        u64(quint64(location.sequence));
    }
    // A flag byte, then the location only when there is one: 1 byte or 17.
    void optionalLocation(const std::optional<CRDTLocation>& location) {
        u8(location ? 1 : 0);
        if (location)
            this->location(*location);
    }
    void id(const CRDTElementID& id) {
        location(id.location);
        u32(id.offset);
    }
    void bytes(const QByteArray& bytes) { m_bytes.append(bytes); }
    // Moves the bytes out, so the writer is finished after this call.
    QByteArray take() { return std::move(m_bytes); }

private:
    template <class T>
    void append(T value) {
        char raw[sizeof(T)];
        qToBigEndian(value, raw);
        m_bytes.append(raw, sizeof(T));
    }
    QByteArray m_bytes;
};

// Reads what PayloadWriter wrote. The first failure sticks: later reads give zeros or empty bytes
// and do not move on, so a caller can read several fields in a row and check ok() once before
// using them. It keeps a reference to the bytes, which must outlive the reader.
class PayloadReader {
public:
    explicit PayloadReader(const QByteArray& bytes)
        : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_offset == m_bytes.size(); }
    qsizetype remaining() const { return m_bytes.size() - m_offset; }
    quint8 u8() { return read<quint8>(); }
    quint16 u16() { return read<quint16>(); }
    quint32 u32() { return read<quint32>(); }
    quint64 u64() { return read<quint64>(); }
    CRDTLocation location() {
        const quint64 editor = u64();
        const quint64 sequence = u64();
        // Both limits are themselves allowed. They keep the unsigned wire values well inside
        // qint64, so the casts below cannot turn negative.
        if (editor > quint64(1) << 31 || sequence > quint64(1) << 62)
            m_ok = false;
        return CRDTLocation(qint64(editor), qint64(sequence));
    }
    std::optional<CRDTLocation> optionalLocation() {
        const quint8 flag = u8();
        if (flag > 1)
            m_ok = false;
        // A flag that could not be read also gives none, so only ok() tells a missing location
        // from a failed read.
        if (!m_ok || flag == 0)
            return std::nullopt;
        return location();
    }
    CRDTElementID id() {
        CRDTElementID result;
        result.location = location();
        result.offset = u32();
        return result;
    }
    QByteArray bytes(qsizetype length) {
        // Checked first because mid() would quietly return fewer bytes than asked for.
        if (!m_ok || length > remaining()) {
            m_ok = false;
            return QByteArray();
        }
        const QByteArray result = m_bytes.mid(m_offset, length);
        m_offset += length;
        return result;
    }

private:
    template <class T>
    T read() {
        // The bytes left are compared before the pointer is used, so a number cut short fails the
        // reader instead of reading past the end.
        if (!m_ok || remaining() < qsizetype(sizeof(T))) {
            m_ok = false;
            return T();
        }
        const T value = qFromBigEndian<T>(m_bytes.constData() + m_offset);
        m_offset += sizeof(T);
        return value;
    }
    const QByteArray& m_bytes;
    qsizetype m_offset = 0;
    bool m_ok = true;
};

QList<QChar> charactersOf(const QString& string) {
    return QList<QChar>(string.begin(), string.end());
}

} // namespace

CRDTRegistry::CRDTRegistry(std::weak_ptr<Collaboration> collaboration, qint64 localEditor)
    : m_collaboration(std::move(collaboration))
    , m_localEditor(localEditor) {
    addTree(EditPath::root());
}

CRDTRegistry::~CRDTRegistry() = default;

// Adding a path again keeps the tree already there, with its moves.
void CRDTRegistry::addTree(const EditPath& path) {
    if (!m_trees.contains(path))
        m_trees.insert(path, std::make_shared<CRDTTree>());
}

// The map keeps ownership. The pointer is to the tree itself and not to the map's entry, so adding
// further trees does not disturb it.
CRDTTree* CRDTRegistry::tree(const EditPath& path) {
    const auto found = m_trees.constFind(path);
    return found == m_trees.constEnd() ? nullptr : found->get();
}

// Uses up a number on each call. The editor is part of the location, so two editors that reach the
// same sequence still make different locations.
CRDTLocation CRDTRegistry::newLocation() {
    return CRDTLocation(m_localEditor, m_counter.next());
}

// The move is tried on the local tree first and sent only if the tree takes it, so the others
// never get a move refused here. A refused move has still used up its timestamp.
std::optional<CRDTTree::Move> CRDTRegistry::processMove(const EditPath& path, const CRDTLocation& node,
                                                        std::optional<CRDTLocation> parent,
                                                        std::optional<CRDTLocation> after) {
    CRDTTree* target = tree(path);
    if (!target)
        return std::nullopt;
    CRDTTree::Move move{node, parent, after, newLocation()};
    if (!target->apply(move))
        return std::nullopt;
    send(path, encodeMove(move));
    return move;
}

// Stamped with the fixed initial location and not with newLocation(): each peer builds this text
// for itself and must arrive at the same identities. Nothing is sent, and a text already held at
// the path is replaced.
void CRDTRegistry::setInitialText(const EditPath& path, const QString& text) {
    CRDTAttributedString shared;
    shared.characters().change(charactersOf(text), initialTextLocation);
    m_texts.insert(path, std::move(shared));
}

void CRDTRegistry::setInitialText(const EditPath& path, const kit::AttributedString& text) {
    CRDTAttributedString shared;
    shared.characters().change(charactersOf(text.string()), initialTextLocation);
    const QList<CRDTElementID> ids = shared.characters().ids();
    CRDTAttributedString::Styles styles;
    for (const kit::AttributeRun& run : text.runs()) {
        const kit::TextAttributes attributes = CRDTStyles::sharedAttributes(run.attributes);
        // Characters whose run has nothing to share get no entry at all, which processStyles
        // treats the same as an empty form.
        if (attributes.isEmpty())
            continue;
        const QByteArray encoded = CRDTStyles::encode(attributes);
        for (int i = run.range.location; i < run.range.end() && i < ids.size(); ++i)
            styles.insert(ids[i], {encoded, initialTextLocation});
    }
    shared.setStyles(std::move(styles));
    m_texts.insert(path, std::move(shared));
}

// Finds the text or creates it, for any path, so callers rule out tree paths first. The reference
// points into m_texts, where inserting another path may move the entries: do not keep it across
// calls that can create a text.
CRDTAttributedString& CRDTRegistry::sharedText(const EditPath& path) {
    auto found = m_texts.find(path);
    if (found != m_texts.end())
        return *found;
    std::optional<kit::AttributedString> initial;
    if (m_initialTextProvider)
        initial = m_initialTextProvider(path);
    if (initial)
        setInitialText(path, *initial);
    else
        m_texts.insert(path, CRDTAttributedString());
    // Looked up again because the entry was inserted after `found` was taken, on either branch.
    return *m_texts.find(path);
}

// Does not create the text: a cell nobody has touched gives null even if the provider has a text
// for it.
const CRDTRegistry::Text* CRDTRegistry::text(const EditPath& path) const {
    const auto found = m_texts.constFind(path);
    return found == m_texts.constEnd() ? nullptr : &found->characters();
}

CRDTAttributedString* CRDTRegistry::attributedString(const EditPath& path) {
    if (m_trees.contains(path))
        return nullptr;
    return &sharedText(path);
}

// Reads an untouched cell straight from the provider without storing it, so merely showing a cell
// does not create its shared text.
QString CRDTRegistry::string(const EditPath& path) const {
    const auto found = m_texts.constFind(path);
    if (found != m_texts.constEnd())
        return found->string();
    if (m_initialTextProvider && !m_trees.contains(path)) {
        if (const std::optional<kit::AttributedString> initial = m_initialTextProvider(path))
            return initial->string();
    }
    return QString();
}

void CRDTRegistry::processCharacters(const QString& string, qsizetype, qsizetype, qsizetype, const EditPath& path) {
    // The change is found again from the texts before and after, which also holds when the edit came in pieces.
    if (m_trees.contains(path))
        return;
    Text& shared = sharedText(path).characters();
    // A storage that reports text already shared, for instance after taking in a remote edit,
    // stops here: nothing is sent back and no number is used. Comparing sizes first saves building
    // the string when they differ.
    if (shared.size() == string.size() && sharedText(path).string() == string)
        return;
    const std::vector<Text::Operation> operations = shared.change(charactersOf(string), newLocation());
    if (!operations.empty())
        send(path, encodeTextOperations(operations));
}

void CRDTRegistry::processValue(const QString& string, const EditPath& path) {
    if (m_trees.contains(path))
        return;
    CRDTAttributedString& shared = sharedText(path);
    if (shared.string() == string)
        return;
    // The whole replacement shares one new location, and valueString depends on that to tell one
    // writer's characters from another's.
    const std::vector<Text::Operation> operations =
        shared.characters().change(charactersOf(string), newLocation(), true);
    if (!operations.empty())
        send(path, encodeTextOperations(operations));
}

// Collects characters from the start while their location equals the first one's. If one peer
// wrote 30 and another 12 at the same time and the text reads "3012", the first two characters
// share a location, the third has another, and the answer is "30". An empty text gives an empty
// string.
QString CRDTRegistry::valueString(const EditPath& path) {
    const CRDTAttributedString* shared = attributedString(path);
    if (!shared)
        return QString();
    const QList<CRDTElementID> ids = shared->characters().ids();
    const QList<QChar> characters = shared->characters().values();
    QString value;
    for (qsizetype i = 0; i < ids.size() && ids[i].location == ids[0].location; ++i)
        value.append(characters[i]);
    return value;
}

void CRDTRegistry::processStyles(const kit::AttributedString& text, qsizetype rangeStart, qsizetype rangeLength,
                                 const EditPath& path) {
    if (m_trees.contains(path))
        return;
    CRDTAttributedString& shared = sharedText(path);
    // Only a text in step with the shared one can say which character is which.
    if (shared.string() != text.string())
        return;
    const QList<CRDTElementID> ids = shared.characters().ids();
    // Clips the range to the text. With 5 characters, start 3 and length 10 give 3 to 5; start -2
    // and length 4 give 0 to 2. A negative length counts as none.
    const qsizetype start = std::clamp<qsizetype>(rangeStart, 0, ids.size());
    const qsizetype end = std::clamp<qsizetype>(rangeStart + std::max<qsizetype>(rangeLength, 0), start, ids.size());
    QList<std::pair<CRDTElementID, CRDTAttributedString::Style>> changed;
    std::optional<CRDTLocation> stamp;
    for (qsizetype i = start; i < end; ++i) {
        const QByteArray encoded = CRDTStyles::encode(CRDTStyles::sharedAttributes(text.attributes(int(i))));
        const auto found = shared.styles().constFind(ids[i]);
        // No entry compares as the empty form, so a plain character that stays plain is skipped.
        // Formatting that was taken away encodes as empty but differs from the current form, so it
        // is stored and sent with a stamp like any other change.
        const QByteArray current = found == shared.styles().constEnd() ? QByteArray() : found->attributes;
        if (encoded == current)
            continue;
        // Drawn at the first real difference: one stamp covers the whole change, and a call that
        // changes nothing uses no number.
        if (!stamp)
            stamp = newLocation();
        const CRDTAttributedString::Style style{encoded, *stamp};
        shared.applyStyle(ids[i], style);
        changed.append({ids[i], style});
    }
    if (!changed.isEmpty())
        send(path, encodeStyles(changed));
}

// With the session gone the payload is dropped, while the local change stays in place.
void CRDTRegistry::send(const EditPath& path, const QByteArray& payload) {
    if (std::shared_ptr<Collaboration> collaboration = m_collaboration.lock())
        collaboration->sendEdit(path, payload);
}

// Kind and count take 5 bytes. A removal then takes 21, an insertion 24 at the start of the text
// or 44 after another character, so typing one character inside a text sends 49 bytes. The list's
// order is kept, as the receiver applies it one by one.
QByteArray CRDTRegistry::encodeTextOperations(const std::vector<Text::Operation>& operations) {
    PayloadWriter writer;
    writer.u8(quint8(PayloadKind::Text));
    writer.u32(quint32(operations.size()));
    for (const Text::Operation& operation : operations) {
        const bool insert = operation.kind == Text::Operation::Kind::Insert;
        writer.u8(quint8(insert ? TextOperationKind::Insert : TextOperationKind::Delete));
        writer.id(operation.id);
        if (insert) {
            writer.u8(operation.after ? 1 : 0);
            if (operation.after)
                writer.id(*operation.after);
            writer.u16(operation.value.unicode());
        }
    }
    return writer.take();
}

QByteArray CRDTRegistry::encodeStyles(
    const QList<std::pair<CRDTElementID, CRDTAttributedString::Style>>& styles) {
    PayloadWriter writer;
    writer.u8(quint8(PayloadKind::Styles));
    writer.u32(quint32(styles.size()));
    for (const auto& [id, style] : styles) {
        writer.id(id);
        writer.location(style.stamp);
        // The length has 16 bits, so an encoded form must stay below 65536 bytes.
        writer.u16(quint16(style.attributes.size()));
        writer.bytes(style.attributes);
    }
    return writer.take();
}

// Between 35 bytes, with neither parent nor predecessor, and 67 with both.
QByteArray CRDTRegistry::encodeMove(const CRDTTree::Move& move) {
    PayloadWriter writer;
    writer.u8(quint8(PayloadKind::Move));
    writer.location(move.location);
    writer.optionalLocation(move.parent);
    writer.optionalLocation(move.after);
    writer.location(move.timestamp);
    return writer.take();
}

// The kind byte picks one of three branches. Each reads its whole payload before changing
// anything, and the counter sees the numbers only once the edit has been taken. `moves` may be
// null; only an accepted move is added to it.
bool CRDTRegistry::applyRemoteEdit(const EditPath& path, const QByteArray& payload,
                                   std::vector<CRDTTree::Move>* moves, kit::Error* error) {
    PayloadReader reader(payload);
    const quint8 kind = reader.u8();
    if (kind == quint8(PayloadKind::Move)) {
        CRDTTree* target = tree(path);
        if (!target)
            return refuse(error, QStringLiteral("a move names a tree that does not exist"));
        CRDTTree::Move move;
        move.location = reader.location();
        move.parent = reader.optionalLocation();
        move.after = reader.optionalLocation();
        move.timestamp = reader.location();
        // Leftover bytes are refused too, so a payload has to be used up exactly.
        if (!reader.ok() || !reader.atEnd())
            return refuse(error, QStringLiteral("a move is malformed"));
        if (!target->apply(move, error))
            return false;
        m_counter.see(move.timestamp.sequence);
        if (moves)
            moves->push_back(move);
        return true;
    }
    // A tree's path takes moves and nothing else; text and formatting for it end here.
    if ((kind != quint8(PayloadKind::Text) && kind != quint8(PayloadKind::Styles)) || m_trees.contains(path))
        return refuse(error, QStringLiteral("an edit of an unknown kind"));
    if (kind == quint8(PayloadKind::Styles)) {
        const quint32 count = reader.u32();
        // The claimed count must fit the bytes that are left: with 76 remaining, at most 2 entries
        // of 38 can follow, so a count of 3 is refused before the loop starts.
        if (!reader.ok() || qsizetype(count) > reader.remaining() / smallestStyle)
            return refuse(error, QStringLiteral("a formatting edit is malformed"));
        QList<std::pair<CRDTElementID, CRDTAttributedString::Style>> styles;
        for (quint32 i = 0; i < count && reader.ok(); ++i) {
            const CRDTElementID id = reader.id();
            const CRDTLocation stamp = reader.location();
            const quint16 length = reader.u16();
            const QByteArray attributes = reader.bytes(length);
            kit::TextAttributes decoded;
            // Decoded only to check the form. The bytes are stored as they came, and processStyles
            // later compares them directly with its own encoding.
            if (!reader.ok() || !CRDTStyles::decode(attributes, &decoded))
                return refuse(error, QStringLiteral("a formatting edit is malformed"));
            if (stamp.sequence == CRDTSequenceCounter::temporarySequence)
                return refuse(error, QStringLiteral("an edit uses a reserved number"));
            styles.append({id, {attributes, stamp}});
        }
        if (!reader.ok() || !reader.atEnd())
            return refuse(error, QStringLiteral("a formatting edit is malformed"));
        // All or nothing, as for characters.
        CRDTAttributedString changed = sharedText(path);
        std::optional<CRDTAttributedString> temporary;
        if (m_temporaryString)
            temporary = *m_temporaryString;
        for (const auto& [id, style] : styles) {
            if (!changed.applyStyle(id, style))
                return refuse(error, QStringLiteral("an edit formats a character that does not exist"));
            // The stand-in holds every shared character, so it takes the same.
            if (temporary)
                temporary->applyStyle(id, style);
        }
        // Both copies are put in place only here, after the last check that can refuse.
        m_texts[path] = std::move(changed);
        if (temporary)
            *m_temporaryString = std::move(*temporary);
        for (const auto& entry : styles)
            m_counter.see(entry.second.stamp.sequence);
        return true;
    }
    const quint32 count = reader.u32();
    // Must come before the reserve below, which would otherwise allocate for whatever count the
    // payload claims.
    if (!reader.ok() || qsizetype(count) > reader.remaining() / smallestTextOperation)
        return refuse(error, QStringLiteral("a text edit is malformed"));
    std::vector<Text::Operation> operations;
    operations.reserve(count);
    for (quint32 i = 0; i < count && reader.ok(); ++i) {
        Text::Operation operation;
        const quint8 operationKind = reader.u8();
        operation.id = reader.id();
        if (operationKind == quint8(TextOperationKind::Insert)) {
            const quint8 hasAfter = reader.u8();
            if (hasAfter > 1)
                return refuse(error, QStringLiteral("a text edit is malformed"));
            if (hasAfter)
                operation.after = reader.id();
            // The kind is not set on this branch, so it relies on a new Operation being an
            // insertion by default.
            operation.value = QChar(reader.u16());
        } else if (operationKind == quint8(TextOperationKind::Delete)) {
            operation.kind = Text::Operation::Kind::Delete;
        } else {
            return refuse(error, QStringLiteral("a text edit is malformed"));
        }
        // That number is only ever a local stand-in; no real character carries it.
        if (operation.id.location.sequence == CRDTSequenceCounter::temporarySequence)
            return refuse(error, QStringLiteral("an edit uses a reserved number"));
        operations.push_back(operation);
    }
    if (!reader.ok() || !reader.atEnd())
        return refuse(error, QStringLiteral("a text edit is malformed"));
    // One operation either applies or changes nothing: no copy needed (typing comes one character at a time).
    if (operations.size() == 1 && !m_temporaryString) {
        if (!sharedText(path).characters().apply(operations.front(), error))
            return false;
        m_counter.see(operations.front().id.location.sequence);
        return true;
    }
    // All or nothing: the edit is tried on copies first.
    Text changed = sharedText(path).characters();
    std::optional<Text> temporary;
    if (m_temporaryString)
        temporary = m_temporaryString->characters();
    // Applied in the order sent to both copies; a refusal by either returns here and the copies
    // are dropped.
    for (const Text::Operation& operation : operations) {
        if (!changed.apply(operation, error) || (temporary && !temporary->apply(operation, error)))
            return false;
    }
    m_texts[path].setCharacters(std::move(changed));
    if (temporary)
        m_temporaryString->setCharacters(std::move(*temporary));
    for (const Text::Operation& operation : operations)
        m_counter.see(operation.id.location.sequence);
    return true;
}
