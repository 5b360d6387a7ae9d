#pragma once

#include "Frameworks/VeskInspector/VIInspectorSection.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleListener.h"

#include <memory>

namespace kit {
class UndoManager;
}

// An inspector section that edits styles. Its inspected styles are the styles among the inspected objects (an
// object that stands for a style, such as a row's tree node, gives it through styleForInspectedObject); the
// text-selection styles among them (a cell or note being edited) are kept apart and take precedence in the
// inspectors that follow the style-inspector pattern. The controls follow the styles: a change of any inspected
// style, undo included, redisplays the inspector once at the end of the event.
class VSSimpleStyleInspector : public VIInspectorSection, public VSStyleListener {
public:
    VSSimpleStyleInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~VSSimpleStyleInspector() override;

    const VSStyleList& inspectedStyles() const { return m_inspectedStyles; }
    bool hasTextSelectionStyles() const { return !m_textSelectionStyles.isEmpty(); }
    const VSStyleList& textSelectionStyles() const { return m_textSelectionStyles; }
    // The undo manager of the first inspected style that has one.
    kit::UndoManager* undoManager() const;

    void inspectObjects(const QList<std::any>& objects) override;
    // Shows the styles' current values; subclasses extend it.
    virtual void redisplay() {}
    // Asks for one redisplay at the end of the current event.
    void needsRedisplay();
    // Whether any target style has its own value of the attribute.
    bool hasLocalValueForAttribute(const VSStyleAttribute* attribute) const;
    // Whether the controls may edit (default: there are inspected styles); the controls are enabled by it.
    virtual bool updatedEnabledness();

    // The style an inspected object stands for; the default knows only styles.
    virtual VSStyle* styleForInspectedObject(const std::any& object) const;
    // An inspected object as a style, whichever style class it was added as; null for other objects.
    static VSStyle* styleFromObject(const std::any& object);

    void styleDidChange(VSStyle* style, const VSStyleChange& change) override;

private:
    void stopListening();

    VSStyleList m_inspectedStyles;
    VSStyleList m_textSelectionStyles;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_redisplayPending = false;
};
