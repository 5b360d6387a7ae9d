#pragma once

#include "Frameworks/VeskStyle/Inspectors/VSSimpleStyleInspector.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class VSStylePreviewInspector;

// Draws a sample text in each target style (at most four lines) on the inspector's base background colour.
class VSStylePreviewView : public QWidget {
    Q_OBJECT
public:
    explicit VSStylePreviewView(VSStylePreviewInspector* inspector, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VSStylePreviewInspector* m_inspector;
};

// An inspector that shows how the target styles look.
class VSStylePreviewInspector : public VSSimpleStyleInspector {
public:
    VSStylePreviewInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~VSStylePreviewInspector() override;

    static QString sampleText();
    // The styles the sample shows: the text-selection styles while text is edited, else the inspected styles.
    virtual VSStyleList targetStyles() const;
    // The colour behind the sample: the palette's base colour.
    virtual QColor baseBackgroundColor() const;
    // The font a style's text is drawn in.
    static QFont fontForStyle(const VSStyle& style);

    void redisplay() override;
    VSStylePreviewView* previewView() const { return m_preview; }

protected:
    QWidget* makeView() override;

private:
    QPointer<VSStylePreviewView> m_preview;
};
