#pragma once

#include "Frameworks/TLModel/TLPredicate.h"
#include "Frameworks/VeskUI/PredicateContainer.h"
#include "Frameworks/VeskUI/PredicateRowTemplate.h"

class TLOutlineFilter;
class TLSchema;

// The rules a filter editor offers over an outline's rows: any text, the topic, the note, the status, the level,
// the number of children and each user column, each with the operators its values allow. Rule keys are "anytext",
// "topic", "note", "status", "level", "children" and "column:<identifier>"; operators are the predicate's own
// words ("contains", "==", "<", "isempty", ...).
QList<PredicateKeyTemplate> predicateKeyTemplates(const TLSchema& schema);

// The predicate of the container's rows; none when no rule makes one (a rule over a column that is gone, a level
// that is no number, an empty group).
TLPredicate::Ptr predicateForContainer(const TLSchema& schema, const PredicateContainer& container);

// Fills the container for editing a filter: its stored rows when they read back, else rows showing its predicate
// where rules can show it, else one empty rule. Damaged stored rows are logged.
void setupPredicateContainer(PredicateContainer& container, const TLOutlineFilter* filter, const TLSchema& schema);

// The rows showing a predicate; none when some part of it has no rule form.
std::optional<PredicateRow> rowsForPredicate(const TLPredicate& predicate);
