/*
 * Holds the tree of rules and groups behind a rule editor and converts it to and from JSON text.
 * Reading parses the text, then walks it with Reader into a separate tree, and only a complete
 * tree reaches setRoot, which announces the change. Writing is the matching recursive walk. Views
 * reach single rows by index path and report their edits through noteRowsChanged, since changing a
 * row through the pointer emits nothing by itself.
 */
#include "Frameworks/VeskUI/PredicateContainer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString errorDomain = QStringLiteral("VeskUIPredicateContainerErrorDomain");

// State for one reading. The row count runs across all nesting levels, and a failure leaves its
// text in problem while false travels up through the recursion.
struct Reader {
    int rowCount = 0;
    QString problem;

    bool fail(const QString& text) {
        problem = text;
        return false;
    }

    bool readMatch(const QJsonValue& value, PredicateRow::Match& match) {
        // A missing or non-text value becomes an empty string here, which matches no name and so
        // fails.
        const QString name = value.toString();
        for (PredicateRow::Match candidate :
             {PredicateRow::Match::All, PredicateRow::Match::Any, PredicateRow::Match::None})
            if (name == PredicateContainer::matchName(candidate)) {
                match = candidate;
                return true;
            }
        return fail(QStringLiteral("unknown match \"%1\"").arg(name));
    }

    bool readGroup(const QJsonObject& object, PredicateRow& group, int depth) {
        // The root is read at depth 1, so 32 nested levels pass and the 33rd is refused before its
        // rows are visited.
        if (depth > PredicateContainer::maximumDepth)
            return fail(QStringLiteral("groups nested deeper than %1").arg(PredicateContainer::maximumDepth));
        // Two members with an array under "rows" leave room for one other; readMatch fails unless
        // that one is a valid "match", so unknown members are refused.
        if (object.size() != 2 || !object.value(QStringLiteral("rows")).isArray())
            return fail(QStringLiteral("a group needs exactly \"match\" and \"rows\""));
        group = PredicateRow::group(PredicateRow::Match::All);
        if (!readMatch(object.value(QStringLiteral("match")), group.match))
            return false;
        for (const QJsonValue& value : object.value(QStringLiteral("rows")).toArray()) {
            // Groups count as rows too, but the root does not. The limit is for the whole text:
            // the 10000th row passes, the next one fails, however they are spread over groups.
            if (++rowCount > PredicateContainer::maximumRowCount)
                return fail(QStringLiteral("more than %1 rows").arg(PredicateContainer::maximumRowCount));
            if (!value.isObject())
                return fail(QStringLiteral("a row is not an object"));
            const QJsonObject row = value.toObject();
            PredicateRow child;
            // The presence of "match" alone makes a row a group, so a rule carrying a stray
            // "match" is refused by readGroup.
            if (row.contains(QStringLiteral("match"))) {
                if (!readGroup(row, child, depth + 1))
                    return false;
            } else if (!readRule(row, child)) {
                return false;
            }
            group.rows.append(std::move(child));
        }
        return true;
    }

    bool readRule(const QJsonObject& object, PredicateRow& rule) {
        const QJsonValue key = object.value(QStringLiteral("key"));
        const QJsonValue op = object.value(QStringLiteral("operator"));
        const QJsonValue value = object.value(QStringLiteral("value"));
        if (object.size() != 3 || !key.isString() || !op.isString() || !value.isString())
            return fail(QStringLiteral("a rule needs exactly the texts \"key\", \"operator\" and \"value\""));
        rule = PredicateRow::rule(key.toString(), op.toString(), value.toString());
        return true;
    }
};

QJsonObject write(const PredicateRow& row) {
    QJsonObject object;
    if (row.kind == PredicateRow::Kind::Rule) {
        object.insert(QStringLiteral("key"), row.key);
        object.insert(QStringLiteral("operator"), row.op);
        object.insert(QStringLiteral("value"), row.value);
        return object;
    }
    QJsonArray rows;
    for (const PredicateRow& child : row.rows)
        rows.append(write(child));
    object.insert(QStringLiteral("match"), PredicateContainer::matchName(row.match));
    object.insert(QStringLiteral("rows"), rows);
    return object;
}

// Follows one index per level. For {1, 0} it takes the second row of the root, then the first row
// inside that; an empty path gives the starting row. A path that goes on below a rule, or an index
// out of range, gives null. The pointer leads into the live tree and must not be kept across
// changes to the lists holding it.
PredicateRow* descend(PredicateRow& row, const QList<int>& path, int at) {
    if (at == path.size())
        return &row;
    if (row.kind != PredicateRow::Kind::Group || path[at] < 0 || path[at] >= row.rows.size())
        return nullptr;
    return descend(row.rows[path[at]], path, at + 1);
}

} // namespace

PredicateContainer::PredicateContainer(QObject* parent)
    : QObject(parent) {}

void PredicateContainer::setRoot(const PredicateRow& root) {
    m_root = root;
    // Keeps the root a group even when a rule is passed in.
    m_root.kind = PredicateRow::Kind::Group;
    emit changed();
}

PredicateRow* PredicateContainer::rowAtPath(const QList<int>& path) {
    return descend(m_root, path, 0);
}

QString PredicateContainer::matchName(PredicateRow::Match match) {
    switch (match) {
    case PredicateRow::Match::All:
        return QStringLiteral("all");
    case PredicateRow::Match::Any:
        return QStringLiteral("any");
    case PredicateRow::Match::None:
        return QStringLiteral("none");
    }
    return QStringLiteral("all");
}

std::optional<QString> PredicateContainer::json() const {
    if (m_root.rows.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(QJsonDocument(write(m_root)).toJson(QJsonDocument::Compact));
}

bool PredicateContainer::setJson(const QString& json, kit::Error* error) {
    auto failure = [&](const QString& problem) {
        kit::Error::assign(error, kit::Error::make(errorDomain, kit::ErrorCode::PropertyListReadCorrupt,
                                                   QStringLiteral("The rules could not be read: %1.").arg(problem)));
        return false;
    };
    // Tested before parsing, so an oversized text costs no parsing work.
    if (json.size() > maximumJsonLength)
        return failure(QStringLiteral("the text is longer than %1 characters").arg(maximumJsonLength));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(parseError.errorString());
    if (!document.isObject())
        return failure(QStringLiteral("the text is not an object"));
    Reader reader;
    // Filled separately from m_root, so a failure halfway leaves the current rows alone and emits
    // no change.
    PredicateRow root;
    if (!reader.readGroup(document.object(), root, 1))
        return failure(reader.problem);
    setRoot(root);
    return true;
}
