#pragma once

#include "Platform/Kit/Appearance.h"

#include <QColor>
#include <QWidget>

#include <functional>

// Wraps the content pane's top view and paints a background behind it, in the colour its callable gives for the
// view's effective appearance. The content view fills it.
class TLDocumentContentBackgroundView : public QWidget {
    Q_OBJECT
public:
    using BackgroundColorBlock = std::function<QColor(kit::Appearance appearance)>;

    // Takes the content view as its only subview.
    TLDocumentContentBackgroundView(QWidget* contentView, BackgroundColorBlock backgroundColorBlock);
    ~TLDocumentContentBackgroundView() override;

    QWidget* contentView() const;
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BackgroundColorBlock m_backgroundColorBlock;
};
