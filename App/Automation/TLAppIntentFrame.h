#pragma once

#include "App/Automation/TandrelAppIntentError.h"
#include "Frameworks/TLModel/TLAppIntents.h"
#include "Frameworks/VeskJS/VJSEnumerations.h"
#include "Frameworks/VeskJS/VJSToggleStateAppEnum.h"
#include "Platform/Actions/ActionRegistry.h"
#include "Platform/Foundation/RunLoop.h"

#include <QList>

#include <functional>
#include <optional>

class TLActionSelection;
class VJSEnvironment;
struct VJSContextArguments;
struct VJSEnvironmentSelection;

// A text of the actions' string table "AppIntentsStringCatalog".
kit::LocalizedStringResource TLAppIntentText(const char* key, const char* comment = "");
// An action's title: its text with the comment "intent title".
kit::LocalizedStringResource TLAppIntentTitle(const char* key);

// An action with its title; its parameters and summary are the caller's.
kit::ActionType TLMakeAppIntentType(const char* name, const char* title);
// A parameter with its texts (no title when title is empty) and no default.
kit::ActionParameterDescriptor TLAppIntentParameter(const char* name, kit::ActionValue::Type type, const char* title,
                                                    const char* description, bool optional);
// An entity parameter, declared with a description only.
kit::ActionParameterDescriptor TLAppIntentEntityParameter(const char* name, const QString& kind,
                                                          const char* description, bool optional);

// The outline of the front-most document that has one, a front window controller and its tree controller.
// Main thread.
std::optional<TLOutlineEditorPair> outlineEditorPairForFrontDocument();

// The model operations the actions call, one each; the application's forwards to TLOutline's. Main thread.
class TLAppIntentModel {
public:
    virtual ~TLAppIntentModel() = default;
    virtual QList<TLRowAppEntity> selectedRows(const TLOutlineEditorPair& pair);
    virtual TLRowAppEntity rootRowAppEntity(const TLOutlineEditorPair& pair);
    virtual QList<TLRowAppEntity> children(const TLOutlineEditorPair& pair, const std::optional<TLRowAppEntity>& row,
                                          kit::Error* error);
    virtual QList<TLRowAppEntity> descendants(const TLOutlineEditorPair& pair,
                                             const std::optional<TLRowAppEntity>& row, kit::Error* error);
    virtual std::optional<TLRowAppEntity> row(const TLOutlineEditorPair& pair, const QString& identifier);
    virtual std::optional<TLRowAppEntity> addChild(const TLOutlineEditorPair& pair,
                                                   const std::optional<TLRowAppEntity>& parent,
                                                   const kit::AttributedString& topic, int pasteKind,
                                                   kit::Error* error);
    virtual void deleteRowFromOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                kit::Error* error);
    virtual void mutateRichTextInOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                   const std::optional<TLColumnAppEntity>& column,
                                                   const kit::AttributedString& value,
                                                   MutableValueOperation::Enum operation, int pasteKind,
                                                   kit::Error* error);
    virtual void setValueForColumnInOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                      const TLColumnAppEntity& column,
                                                      const std::optional<QString>& value, kit::Error* error);
    virtual std::optional<QString> getValueForColumnInOutlineEditorPair(const TLOutlineEditorPair& pair,
                                                                        const TLRowAppEntity& row,
                                                                        const TLColumnAppEntity& column,
                                                                        kit::Error* error);
    virtual void addValueToEnumerationInOutlineEditorPair(const TLOutlineEditorPair& pair, const QString& value,
                                                          const TLEnumerationAppEntity& enumeration,
                                                          PositionRelation relativePosition,
                                                          const std::optional<QString>& relativeToFirstValue,
                                                          kit::Error* error);
    virtual std::optional<TLColumnAppEntity> columnByTitle(const TLOutlineEditorPair& pair, const QString& title);
    virtual std::optional<TLColumnAppEntity> noteColumn(const TLOutlineEditorPair& pair, kit::Error* error);
    virtual std::optional<TLColumnAppEntity> statusColumn(const TLOutlineEditorPair& pair, kit::Error* error);
    virtual std::optional<TLColumnAppEntity> outlineColumn(const TLOutlineEditorPair& pair, kit::Error* error);
    virtual QList<TLColumnAppEntity> columnsAppEntities(const TLOutlineEditorPair& pair);
    virtual std::optional<TLColumnAppEntity> addColumn(const TLOutlineEditorPair& pair,
                                                       const std::optional<QString>& title, ColumnType type,
                                                       std::optional<PositionRelation> relativePosition,
                                                       const std::optional<TLColumnAppEntity>& relativeColumn,
                                                       kit::Error* error);
    virtual void setSummaryForColumn(const TLColumnAppEntity& column, TLSummaryType summary,
                                     const TLOutlineEditorPair& pair, kit::Error* error);
    virtual void setSortOrderingForColumn(const TLColumnAppEntity& column, SortOrdering sortOrdering,
                                          const TLOutlineEditorPair& pair, kit::Error* error);
    virtual void setVisibilityOfColumn(const TLColumnAppEntity& column, ToggleStateAppEnum visibility,
                                       const TLOutlineEditorPair& pair, kit::Error* error);

    static TLAppIntentModel& current();
    // Null restores the application's. Not owned.
    static void setCurrent(TLAppIntentModel* model);
};

// The frame every action's perform runs in, on the main thread: the front-most outline (none: "No outline
// document." before any parameter is read), then the action's step with the pair, whose error passes as it is.
// The result is made from the step's value once the work has left the main thread.
template <typename Value>
void TLSetAppIntentPerform(
    kit::ActionType& type,
    std::function<Value(const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters,
                        kit::Error* error)>
        step,
    std::function<kit::ActionResult(const Value& value)> makeResult) {
    type.perform = [step](const kit::ActionParameterSource& parameters, kit::Error* error) -> std::any {
        Q_ASSERT(kit::RunLoop::isMainThread());
        const std::optional<TLOutlineEditorPair> pair = outlineEditorPairForFrontDocument();
        if (!pair) {
            kit::Error::assign(error, makeError(TandrelAppIntentError::noOutlineError));
            return {};
        }
        kit::Error stepError;
        Value value = step(*pair, parameters, &stepError);
        if (stepError) {
            kit::Error::assign(error, stepError);
            return {};
        }
        return std::any(std::move(value));
    };
    type.makeResult = [makeResult](const std::any& performed) {
        const Value* value = std::any_cast<Value>(&performed);
        return value ? makeResult(*value) : kit::ActionResult::empty();
    };
}

// For actions that answer nothing: the step's value is this.
struct TLNoValue {};
void TLSetAppIntentPerform(kit::ActionType& type,
                           std::function<void(const TLOutlineEditorPair& pair,
                                              const kit::ActionParameterSource& parameters, kit::Error* error)>
                               step);

// Entities as result values.
template <typename Entity>
kit::ActionValue TLAppIntentValue(const Entity& entity) {
    return entity.actionValue();
}
template <typename Entity>
kit::ActionValue TLAppIntentValue(const QList<Entity>& entities) {
    std::vector<kit::ActionValue> values;
    values.reserve(entities.size());
    for (const Entity& entity : entities)
        values.push_back(entity.actionValue());
    return kit::ActionValue::list(std::move(values));
}

// The two parameters of actions that insert styled text, declared last, and the summary that switches on them.
QList<kit::ActionParameterDescriptor> TLPasteKindParameters();
kit::ActionParameterSummary TLPasteKindSummary(const kit::LocalizedStringResource& sentence);
// With usePasteKindSetting on, the user's paste setting (customPasteKind is not read); off, customPasteKind.
int TLPasteKindForParameters(const kit::ActionParameterSource& parameters);

// Posts the will-notification, runs the change, and posts the did-notification only when the change succeeded.
void TLBracketAddOrRemoveOutlineItem(TLOutline* outline, const std::function<void(kit::Error* error)>& change,
                                     kit::Error* error);

// The application's actions with the packages of the frameworks (VeskUI, VeskJS, TLModel, in that order).
kit::ActionPackage TandrelMainExecutableAppIntentsPackage();

// The front document window's script environment and selection for the script engine's actions; the engine's
// error when no window shows a document or the document has no window controller or window. Main thread.
struct TLFrontWindowActionSelection {
    VJSEnvironment* environment = nullptr;
    std::shared_ptr<TLActionSelection> selection;
};
std::optional<TLFrontWindowActionSelection> frontWindowActionSelection(kit::Error* error);
std::optional<VJSContextArguments> makeAppIntentContextArguments(kit::Error* error);
std::optional<VJSEnvironmentSelection> makeAppIntentTemporaryEnvironment(kit::Error* error);
