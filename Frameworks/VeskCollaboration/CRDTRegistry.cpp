#include "Frameworks/VeskCollaboration/CRDTRegistry.h"

#include "Frameworks/VeskCollaboration/Collaboration.h"

#include <QtEndian>

namespace {

enum class PayloadKind : quint8 { Text = 1, Move = 2 };
enum class TextOperationKind : quint8 { Insert = 1, Delete = 2 };
// The smallest text operation on the wire: a removal, its kind and identity (8 + 8 + 4).
constexpr qsizetype smallestTextOperation = 1 + 20;
// The number of every cell's text as the session began: the same on every peer.
const CRDTLocation initialTextLocation(0, 0);

bool refuse(kit::Error* error, const QString& reason) {
    kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                               QStringLiteral("The edit was refused."), reason));
    return false;
}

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
    void optionalLocation(const std::optional<CRDTLocation>& location) {
        u8(location ? 1 : 0);
        if (location)
            this->location(*location);
    }
    void id(const CRDTElementID& id) {
        location(id.location);
        u32(id.offset);
    }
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
        if (editor > quint64(1) << 31 || sequence > quint64(1) << 62)
            m_ok = false;
        return CRDTLocation(qint64(editor), qint64(sequence));
    }
    std::optional<CRDTLocation> optionalLocation() {
        const quint8 flag = u8();
        if (flag > 1)
            m_ok = false;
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

private:
    template <class T>
    T read() {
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

void CRDTRegistry::addTree(const EditPath& path) {
    if (!m_trees.contains(path))
        m_trees.insert(path, std::make_shared<CRDTTree>());
}

CRDTTree* CRDTRegistry::tree(const EditPath& path) {
    const auto found = m_trees.constFind(path);
    return found == m_trees.constEnd() ? nullptr : found->get();
}

CRDTLocation CRDTRegistry::newLocation() {
    return CRDTLocation(m_localEditor, m_counter.next());
}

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

void CRDTRegistry::setInitialText(const EditPath& path, const QString& text) {
    CRDTAttributedString shared;
    shared.characters().change(charactersOf(text), initialTextLocation);
    m_texts.insert(path, std::move(shared));
}

const CRDTRegistry::Text* CRDTRegistry::text(const EditPath& path) const {
    const auto found = m_texts.constFind(path);
    return found == m_texts.constEnd() ? nullptr : &found->characters();
}

CRDTAttributedString* CRDTRegistry::attributedString(const EditPath& path) {
    const auto found = m_texts.find(path);
    return found == m_texts.end() ? nullptr : &*found;
}

QString CRDTRegistry::string(const EditPath& path) const {
    const auto found = m_texts.constFind(path);
    return found == m_texts.constEnd() ? QString() : found->string();
}

void CRDTRegistry::processCharacters(const QString& string, qsizetype, qsizetype, qsizetype, const EditPath& path) {
    // The change is found again from the texts before and after, which also holds when the edit came in pieces.
    Text& shared = m_texts[path].characters();
    const std::vector<Text::Operation> operations = shared.change(charactersOf(string), newLocation());
    if (!operations.empty())
        send(path, encodeTextOperations(operations));
}

void CRDTRegistry::send(const EditPath& path, const QByteArray& payload) {
    if (std::shared_ptr<Collaboration> collaboration = m_collaboration.lock())
        collaboration->sendEdit(path, payload);
}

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

QByteArray CRDTRegistry::encodeMove(const CRDTTree::Move& move) {
    PayloadWriter writer;
    writer.u8(quint8(PayloadKind::Move));
    writer.location(move.location);
    writer.optionalLocation(move.parent);
    writer.optionalLocation(move.after);
    writer.location(move.timestamp);
    return writer.take();
}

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
        if (!reader.ok() || !reader.atEnd())
            return refuse(error, QStringLiteral("a move is malformed"));
        if (!target->apply(move, error))
            return false;
        m_counter.see(move.timestamp.sequence);
        if (moves)
            moves->push_back(move);
        return true;
    }
    if (kind != quint8(PayloadKind::Text) || m_trees.contains(path))
        return refuse(error, QStringLiteral("an edit of an unknown kind"));
    const quint32 count = reader.u32();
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
    // All or nothing: the edit is tried on copies first.
    Text changed = m_texts.value(path).characters();
    std::optional<Text> temporary;
    if (m_temporaryString)
        temporary = m_temporaryString->characters();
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
