/*
 * Switches every widget to the Fusion style with a dark palette of greys and one blue accent, then
 * selects the Basic style for Qt Quick controls.
 */
#include "shell/DarkAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QQuickStyle>
#include <QStyleFactory>

void applyDarkAppearance() {
    // Fusion draws from the application palette, so the dark colours below take effect on every
    // widget.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    const QColor window(0x1e, 0x1e, 0x1e), base(0x2a, 0x2a, 0x2a), text(0xf2, 0xf2, 0xf2);
    const QColor accent(0x0a, 0x84, 0xff), disabled(0x7a, 0x7a, 0x7a);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, disabled);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::Highlight, accent);
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, accent);
    // The single-argument setColor calls above fill every colour group; only these three text
    // roles get the grey in the Disabled group, so disabled labels, fields and buttons look
    // dimmed.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, disabled);
    QApplication::setPalette(dark);
    // Qt Quick reads this style when a QML engine first loads controls, which is why the call must
    // precede that.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}
