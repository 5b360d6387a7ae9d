#pragma once

#include "App/Inspectors/TLTokenProxy.h"
#include "Platform/Kit/TokenField.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
namespace kit {
class Panel;
}

// The custom date format panel: a format built from tokens (one source field per date component, each token with
// a menu of alternatives) and literal text, turned into an ICU date pattern on save.
class TLDateEditor : public kit::TokenFieldDelegate {
public:
    using CompletionHandler = std::function<void(const std::optional<QString>& format)>;

    static QString sceneName() { return QStringLiteral("TLDateEditor"); }
    static void registerScene();
    // Built from its scene with itself as owner; null when the scene cannot be built.
    static std::unique_ptr<TLDateEditor> load();
    ~TLDateEditor() override;

    // Runs the panel modally, showing the pattern as tokens; the handler is called exactly once, with the new
    // pattern on save and with none otherwise.
    void runModalForFormat(const QString& format, CompletionHandler handler);
    void doneSettingCustomFormat();
    void cancelSettingCustomFormat();
    void controlTextDidChange(kit::TokenField& field) override;

    // The pattern as token field objects: a copy of the first source token offering each letter run (a run none
    // offers gets a token of its own), literal text as strings.
    QVariantList objectsForFormat(const QString& format) const;
    // Tokens' fragments as they are, every piece of literal text quoted (inner apostrophes doubled).
    static QString formatForObjects(const QVariantList& objects);

    static QString stringFromDateWithFormat(const QDateTime& date, const QString& format);
    static const QDateTime& sampleDate();
    // The parsed resource "TLDateEditorFormats", cached once read; none (logged) when it cannot be read.
    static std::optional<QVariantMap> tokenProxyDescriptorsByKey();
    // Reads the resource again next time (another main bundle).
    static void discardCachedFormats();
    static const QStringList& componentKeys();
    static const QString PasteboardType; // "DateTokens"

    // Token field answers.
    QString displayStringForRepresentedObject(kit::TokenField& field, const QVariant& object) override;
    QVariant representedObjectForEditingString(kit::TokenField& field, const QString& string) override;
    bool hasMenuForRepresentedObject(kit::TokenField& field, const QVariant& object) override;
    kit::Menu* menuForRepresentedObject(kit::TokenField& field, const QVariant& object) override;
    kit::TokenStyle styleForRepresentedObject(kit::TokenField& field, const QVariant& object) override;
    bool writeRepresentedObjectsToPasteboard(kit::TokenField& field, const QVariantList& objects,
                                             kit::Pasteboard& pasteboard) override;
    std::optional<QVariantList> readFromPasteboard(kit::TokenField& field, const kit::Pasteboard& pasteboard) override;

    struct Outlets {
        QPointer<kit::Panel> dateFormatPanel;
        QPointer<QPushButton> saveButton;
        QPointer<QPushButton> cancelButton;
        QPointer<kit::TokenField> tokenField;
        QList<QPointer<kit::TokenField>> sourceFields; // in the order of componentKeys()
    };
    Outlets& outlets() { return m_outlets; }
    const QList<TLTokenProxyPtr>& sourceTokenProxies() const { return m_sourceTokenProxies; }
    bool isRunning() const { return bool(m_completionHandler); }

private:
    TLDateEditor() = default;
    void awakeFromNib();
    void setupTokenProxies();
    void updateSaveButton();
    void finish(const std::optional<QString>& format);

    Outlets m_outlets;
    QList<TLTokenProxyPtr> m_sourceTokenProxies;
    CompletionHandler m_completionHandler;
};
