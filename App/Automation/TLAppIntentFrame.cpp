/*
 * Connects the app's actions with the open outlines and the script engine. Helper functions build
 * action types, parameters and texts, and outlineEditorPairForFrontDocument finds the outline and
 * tree controller to work on. TLAppIntentModel passes each request on to TLOutline and can be
 * replaced as a whole through setCurrent. For scripts, frontWindowActionSelection finds the
 * environment and selection of a front window, and two providers hand these to VJSContext.
 * TLController::initializeAppIntentEnvironment puts it all in place: it registers the action
 * package, sets the activator and queues the installation of the providers.
 */
#include "App/Automation/TLAppIntentFrame.h"

#include "App/Application/TLController.h"
#include "App/Automation/AppIntentNotification.h"
#include "App/Automation/TLColumnAppIntents.h"
#include "App/Automation/TLCreateNewOutlineAppIntent.h"
#include "App/Automation/TLRowChangeAppIntents.h"
#include "App/Automation/TLRowNavigationAppIntents.h"
#include "App/Automation/TLValueAppIntents.h"
#include "App/Content/ContentTreeController.h"
#include "App/Documents/TLDocument.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLActionSelection.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskJS/VJSAppIntents.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskJS/VJSRemoteScriptInvocation.h"
#include "Frameworks/VeskUI/VUIAppIntents.h"
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/Window.h"
#include "Platform/Text/AttributedString.h"

namespace {
const QString catalogTable = QStringLiteral("AppIntentsStringCatalog");
const QString usePasteKindSetting = QStringLiteral("usePasteKindSetting");
const QString customPasteKind = QStringLiteral("customPasteKind");

// Holds the replacement model, or null for the standard one. It returns a reference to the
// pointer, so that setCurrent can assign through it.
TLAppIntentModel*& currentModel() {
    static TLAppIntentModel* model = nullptr;
    return model;
}
} // namespace

// The key is the English text itself, looked up in the catalog table. It is decoded as UTF-8
// because some keys contain curly quotation marks.
kit::LocalizedStringResource TLAppIntentText(const char* key, const char* comment) {
    return {QString::fromUtf8(key), catalogTable, QString::fromUtf8(comment)};
}

kit::LocalizedStringResource TLAppIntentTitle(const char* key) {
    return TLAppIntentText(key, "intent title");
}

// Fills in the name and title only. Parameters and the perform step are added to the returned type
// afterwards, the latter for instance with TLSetAppIntentPerform.
kit::ActionType TLMakeAppIntentType(const char* name, const char* title) {
    kit::ActionType type;
    type.name = QString::fromUtf8(name);
    type.title = TLAppIntentTitle(title);
    return type;
}

kit::ActionParameterDescriptor TLAppIntentParameter(const char* name, kit::ActionValue::Type type, const char* title,
                                                    const char* description, bool optional) {
    kit::ActionParameterDescriptor parameter;
    parameter.name = QString::fromUtf8(name);
    parameter.type = type;
    // An empty title leaves the parameter's title unset, which is how TLAppIntentEntityParameter
    // makes parameters without one. The pointer is read here, so it must not be null.
    if (*title)
        parameter.title = TLAppIntentText(title);
    parameter.description = TLAppIntentText(description);
    parameter.optional = optional;
    return parameter;
}

kit::ActionParameterDescriptor TLAppIntentEntityParameter(const char* name, const QString& kind,
                                                          const char* description, bool optional) {
    kit::ActionParameterDescriptor parameter =
        TLAppIntentParameter(name, kit::ActionValue::Type::Entity, "", description, optional);
    // The entity type alone does not tell which entities fit, so the kind is added to what
    // TLAppIntentParameter has built.
    parameter.entityKind = kind;
    return parameter;
}

// Takes the first document, in the controller's order, that is an outline document and has an
// outline, a window controller and a tree controller. Documents lacking one of these are passed
// over, so the answer may come from a document further down the list. With no match the result is
// nullopt, which callers must handle.
std::optional<TLOutlineEditorPair> outlineEditorPairForFrontDocument() {
    for (const std::shared_ptr<kit::Document>& document : kit::DocumentController::shared().orderedDocuments()) {
        const auto* outlineDocument = dynamic_cast<const TLDocument*>(document.get());
        if (!outlineDocument)
            continue;
        TLOutline* outline = outlineDocument->outline();
        // Each step is taken only if the one before gave something, so a document without a window
        // ends with a null tree controller and the loop goes on.
        TLWindowController* windowController = outline ? outlineDocument->windowController() : nullptr;
        ContentTreeController* treeController = windowController ? windowController->treeController() : nullptr;
        if (treeController)
            return TLOutlineEditorPair{outline, treeController};
    }
    return std::nullopt;
}

// --- The model

QList<TLRowAppEntity> TLAppIntentModel::selectedRows(const TLOutlineEditorPair& pair) {
    // This method and the ones below hold no logic of their own: they call the TLOutline function
    // of the same name with the same arguments. Rules about rows, columns and values belong there,
    // so that this class stays a thin layer that can be exchanged.
    return TLOutline::selectedRows(pair);
}

TLRowAppEntity TLAppIntentModel::rootRowAppEntity(const TLOutlineEditorPair& pair) {
    return TLOutline::rootRowAppEntity(pair);
}

QList<TLRowAppEntity> TLAppIntentModel::children(const TLOutlineEditorPair& pair,
                                                 const std::optional<TLRowAppEntity>& row, kit::Error* error) {
    // The optional row is passed on as it is; what a missing row means is decided in TLOutline,
    // here and in descendants.
    return TLOutline::children(pair, row, error);
}

QList<TLRowAppEntity> TLAppIntentModel::descendants(const TLOutlineEditorPair& pair,
                                                    const std::optional<TLRowAppEntity>& row, kit::Error* error) {
    return TLOutline::descendants(pair, row, error);
}

std::optional<TLRowAppEntity> TLAppIntentModel::row(const TLOutlineEditorPair& pair, const QString& identifier) {
    return TLOutline::row(pair, identifier);
}

std::optional<TLRowAppEntity> TLAppIntentModel::addChild(const TLOutlineEditorPair& pair,
                                                         const std::optional<TLRowAppEntity>& parent,
                                                         const kit::AttributedString& topic, int pasteKind,
                                                         kit::Error* error) {
    return TLOutline::addChild(pair, parent, topic, pasteKind, error);
}

void TLAppIntentModel::deleteRowFromOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                      kit::Error* error) {
    // Nothing is returned, so a failure shows only in the error argument. The same holds for the
    // other void methods of the model.
    TLOutline::deleteRowFromOutlineEditorPair(pair, row, error);
}

void TLAppIntentModel::mutateRichTextInOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                         const std::optional<TLColumnAppEntity>& column,
                                                         const kit::AttributedString& value,
                                                         MutableValueOperation::Enum operation, int pasteKind,
                                                         kit::Error* error) {
    TLOutline::mutateRichTextInOutlineEditorPair(pair, row, column, value, operation, pasteKind, error);
}

void TLAppIntentModel::setValueForColumnInOutlineEditorPair(const TLOutlineEditorPair& pair,
                                                            const TLRowAppEntity& row,
                                                            const TLColumnAppEntity& column,
                                                            const std::optional<QString>& value, kit::Error* error) {
    TLOutline::setValueForColumnInOutlineEditorPair(pair, row, column, value, error);
}

std::optional<QString> TLAppIntentModel::getValueForColumnInOutlineEditorPair(const TLOutlineEditorPair& pair,
                                                                              const TLRowAppEntity& row,
                                                                              const TLColumnAppEntity& column,
                                                                              kit::Error* error) {
    return TLOutline::getValueForColumnInOutlineEditorPair(pair, row, column, error);
}

void TLAppIntentModel::addValueToEnumerationInOutlineEditorPair(const TLOutlineEditorPair& pair, const QString& value,
                                                                const TLEnumerationAppEntity& enumeration,
                                                                PositionRelation relativePosition,
                                                                const std::optional<QString>& relativeToFirstValue,
                                                                kit::Error* error) {
    TLOutline::addValueToEnumerationInOutlineEditorPair(pair, value, enumeration, relativePosition,
                                                        relativeToFirstValue, error);
}

std::optional<TLColumnAppEntity> TLAppIntentModel::columnByTitle(const TLOutlineEditorPair& pair,
                                                                const QString& title) {
    return TLOutline::columnByTitle(pair, title);
}

std::optional<TLColumnAppEntity> TLAppIntentModel::noteColumn(const TLOutlineEditorPair& pair, kit::Error* error) {
    return TLOutline::noteColumn(pair, error);
}

std::optional<TLColumnAppEntity> TLAppIntentModel::statusColumn(const TLOutlineEditorPair& pair, kit::Error* error) {
    return TLOutline::statusColumn(pair, error);
}

std::optional<TLColumnAppEntity> TLAppIntentModel::outlineColumn(const TLOutlineEditorPair& pair, kit::Error* error) {
    return TLOutline::outlineColumn(pair, error);
}

QList<TLColumnAppEntity> TLAppIntentModel::columnsAppEntities(const TLOutlineEditorPair& pair) {
    return TLOutline::columnsAppEntities(pair);
}

std::optional<TLColumnAppEntity> TLAppIntentModel::addColumn(const TLOutlineEditorPair& pair,
                                                             const std::optional<QString>& title, ColumnType type,
                                                             std::optional<PositionRelation> relativePosition,
                                                             const std::optional<TLColumnAppEntity>& relativeColumn,
                                                             kit::Error* error) {
    return TLOutline::addColumn(pair, title, type, relativePosition, relativeColumn, error);
}

// Here and in the next two methods the column comes first and the pair follows the new setting,
// unlike the methods above, which start with the pair.
void TLAppIntentModel::setSummaryForColumn(const TLColumnAppEntity& column, TLSummaryType summary,
                                           const TLOutlineEditorPair& pair, kit::Error* error) {
    TLOutline::setSummaryForColumn(column, summary, pair, error);
}

void TLAppIntentModel::setSortOrderingForColumn(const TLColumnAppEntity& column, SortOrdering sortOrdering,
                                                const TLOutlineEditorPair& pair, kit::Error* error) {
    TLOutline::setSortOrderingForColumn(column, sortOrdering, pair, error);
}

void TLAppIntentModel::setVisibilityOfColumn(const TLColumnAppEntity& column, ToggleStateAppEnum visibility,
                                             const TLOutlineEditorPair& pair, kit::Error* error) {
    TLOutline::setVisibilityOfColumn(column, visibility, pair, error);
}

// Returns the replacement if one is set, otherwise a standard model that lives as long as the
// process. The choice is made anew at each call, so a reference kept from an earlier call does not
// follow a later setCurrent.
TLAppIntentModel& TLAppIntentModel::current() {
    static TLAppIntentModel application;
    return currentModel() ? *currentModel() : application;
}

// Null brings back the standard model. The pointer is only stored and never deleted here, so the
// caller must keep the model alive until another one or null is set.
void TLAppIntentModel::setCurrent(TLAppIntentModel* model) {
    currentModel() = model;
}

// Adapts a step without a result to the general form, which expects a value and a function that
// turns it into an action result. The value is an empty TLNoValue and the result is empty as well.
void TLSetAppIntentPerform(kit::ActionType& type,
                           std::function<void(const TLOutlineEditorPair& pair,
                                              const kit::ActionParameterSource& parameters, kit::Error* error)>
                               step) {
    // The explicit template argument picks the template; a plain call with the same name could not
    // be told apart so clearly from this overload.
    TLSetAppIntentPerform<TLNoValue>(
        type,
        [step](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters, kit::Error* error) {
            step(pair, parameters, error);
            return TLNoValue();
        },
        [](const TLNoValue&) { return kit::ActionResult::empty(); });
}

// --- Paste kinds

QList<kit::ActionParameterDescriptor> TLPasteKindParameters() {
    // The toggle is on by default, so an action that nobody has customized follows the user's
    // paste setting.
    kit::ActionParameterDescriptor toggle;
    toggle.name = usePasteKindSetting;
    toggle.type = kit::ActionValue::Type::Boolean;
    toggle.title = TLAppIntentText("Use Tandrel setting for Pasting From Other Apps");
    toggle.description = TLAppIntentText(
        "When turned on, this uses your setting for how styled text is used from other apps for this child's "
        "\u201Ctopic\u201D. Turning off this setting allows you to customize how styled text is used for this action.");
    toggle.defaultValue = kit::ActionValue::boolean(true);

    // The kind is passed as an integer, with the enumeration named beside it.
    // TLPasteKindForParameters reads it back as the same integer, so the default and the choices
    // are converted from VUIPasteKind in the same way.
    kit::ActionParameterDescriptor kind;
    kind.name = customPasteKind;
    kind.type = kit::ActionValue::Type::Integer;
    kind.enumType = QStringLiteral("PasteKind");
    kind.title = TLAppIntentText("Styled Text");
    kind.description =
        TLAppIntentText("Customize how styled text is used when setting the \u201Ctopic\u201D for this child.");
    kind.defaultValue = kit::ActionValue::integer(int(VUIPasteKind::Default));
    kind.choices = {int(VUIPasteKind::Default), int(VUIPasteKind::MatchStyle), int(VUIPasteKind::KeepFormatting),
                    int(VUIPasteKind::KeepFormattingStripStructure)};
    return {toggle, kind};
}

// Shows the custom kind only when the toggle is off. Any other state, including a toggle without a
// value, takes the last sentence with the toggle alone, which agrees with how
// TLPasteKindForParameters treats a missing toggle.
kit::ActionParameterSummary TLPasteKindSummary(const kit::LocalizedStringResource& sentence) {
    return kit::ActionParameterSummary::switchOn(
        usePasteKindSetting,
        {{kit::ActionValue::boolean(false),
          kit::ActionParameterSummary::sentence(sentence, {usePasteKindSetting, customPasteKind})}},
        kit::ActionParameterSummary::sentence(sentence, {usePasteKindSetting}));
}

// A missing toggle counts as on. With the toggle on, the current paste setting is returned and a
// custom kind is ignored, even if one was given. With it off, a custom KeepFormatting gives
// int(VUIPasteKind::KeepFormatting), and a missing kind gives Default.
int TLPasteKindForParameters(const kit::ActionParameterSource& parameters) {
    const std::optional<kit::ActionValue> useSetting = parameters.value(usePasteKindSetting);
    if (!useSetting || useSetting->toBool())
        return int(VUIPasteSettingViewProvider::currentPasteBehavior());
    const std::optional<kit::ActionValue> kind = parameters.value(customPasteKind);
    return kind ? kind->toInt() : int(VUIPasteKind::Default);
}

// --- Notifications

void TLBracketAddOrRemoveOutlineItem(TLOutline* outline, const std::function<void(kit::Error* error)>& change,
                                     kit::Error* error) {
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    center.post(AppIntentNotification::automationWillAddOrRemoveOutlineItem(), outline);
    // The change reports into a local error, so that failure is noticed even when the caller
    // passes null for its own. Only then is it handed on, and the function returns before the
    // second notification.
    kit::Error changeError;
    change(&changeError);
    if (changeError) {
        kit::Error::assign(error, changeError);
        return;
    }
    center.post(AppIntentNotification::automationDidAddOrRemoveOutlineItem(), outline);
}

// --- The package

kit::ActionPackage TandrelMainExecutableAppIntentsPackage() {
    // Names the package, the three framework packages it builds on, and a closure that registers
    // the app's own actions. A new family of actions needs its register call in this closure to
    // become part of the package.
    return {QStringLiteral("TandrelMainExecutableAppIntentsPackage"),
            {VeskUIAppIntentsPackage(), VeskJSAppIntentsPackage(), TLModelAppIntentsPackage()},
            [](kit::ActionRegistry& registry) {
                TLRegisterRowNavigationAppIntents(registry);
                TLRegisterRowChangeAppIntents(registry);
                TLRegisterValueAppIntents(registry);
                TLRegisterColumnAppIntents(registry);
                TLRegisterCreateNewOutlineAppIntent(registry);
            }};
}

// --- The script engine's environment

std::optional<TLFrontWindowActionSelection> frontWindowActionSelection(kit::Error* error) {
    // Windows and documents are looked up here directly, so this and the two functions that build
    // on it belong on the main thread. Q_ASSERT checks this only in builds with assertions
    // enabled.
    Q_ASSERT(kit::RunLoop::isMainThread());
    TLDocument* document = nullptr;
    for (kit::Window* window : kit::Application::shared().orderedWindows()) {
        auto* controller = dynamic_cast<TLWindowController*>(window->delegate());
        // The assignment inside the condition is intended. A window of another kind sets the
        // document back to null, so after a loop without a match it is null and not left over from
        // an earlier window.
        if ((document = controller ? controller->document() : nullptr))
            break;
    }
    TLWindowController* windowController = document ? document->windowController() : nullptr;
    // The search stops at the first window with a document. If that document has no loaded window,
    // the function fails instead of trying the next one.
    kit::Window* window =
        windowController && windowController->isWindowLoaded() ? windowController->window() : nullptr;
    VJSEnvironment* environment = window ? document->scriptingEnvironment() : nullptr;
    // One test covers all the ways to fail: no document, no loaded window or no scripting
    // environment. Each leads to the same error, so the caller cannot tell them apart.
    if (!environment) {
        kit::Error::assign(error, VJSMakeAppIntentError());
        return std::nullopt;
    }
    // The selection is collected from the window at the moment of the call and wrapped in a new
    // object, so each call has its own.
    const VIInspectionSet set = VIInspectorRegistry::newInspectionSetForResponder(window);
    return TLFrontWindowActionSelection{environment, std::make_shared<TLActionSelection>(set.objects())};
}

std::optional<VJSContextArguments> makeAppIntentContextArguments(kit::Error* error) {
    Q_ASSERT(kit::RunLoop::isMainThread());
    const std::optional<TLFrontWindowActionSelection> front = frontWindowActionSelection(error);
    if (!front)
        return std::nullopt;
    // The script gets the engine of the front document's own environment, by address, so the
    // pointer must not be used after that environment is gone. The std::any keeps the exact type
    // of the selection field, which the reader must name in its any_cast.
    return VJSContextArguments{&front->environment->engine(), {std::any(front->selection)}};
}

// Unlike makeAppIntentContextArguments, this does not hand out the document's own environment but
// a temporary one made from it, paired with the same kind of selection. It can fail at two points,
// the search for the front window and the making of the environment, and sets an error for both.
std::optional<VJSEnvironmentSelection> makeAppIntentTemporaryEnvironment(kit::Error* error) {
    Q_ASSERT(kit::RunLoop::isMainThread());
    const std::optional<TLFrontWindowActionSelection> front = frontWindowActionSelection(error);
    if (!front)
        return std::nullopt;
    const std::shared_ptr<VJSEnvironment> temporary =
        VJSRemoteScriptInvocation::temporaryEnvironmentForExternalScript(front->environment);
    if (!temporary) {
        kit::Error::assign(error, VJSMakeAppIntentError());
        return std::nullopt;
    }
    // The link back to the document's environment is set before the temporary one is handed out,
    // so a script finds it in place from the start.
    temporary->setOriginalEnvironment(front->environment);
    return VJSEnvironmentSelection{temporary, std::any(front->selection)};
}

// The actions and the activator are set up before this method returns. The script providers are
// not, so code that runs directly after it must not count on them.
void TLController::initializeAppIntentEnvironment() {
    kit::ActionRegistry::shared().registerPackage(TandrelMainExecutableAppIntentsPackage());
    kit::ActionRegistry::shared().setActivator(
        [](const QString& activationToken) { kit::Application::shared().activate(activationToken); });
    // Both providers are queued together for the main thread, the thread on which they also expect
    // to be called.
    kit::runOnMainAsync([] {
        VJSContext::setMakeContextArgumentsProvider(&makeAppIntentContextArguments);
        VJSContext::setMakeTemporaryEnvironmentSelectionProvider(&makeAppIntentTemporaryEnvironment);
    });
}
