/*
 * Builds the application-wide look in layers on the given QApplication: the widget style first,
 * then a palette derived from a handful of base colours, then a style sheet for the one control
 * the palette does not serve well. The style goes first because switching styles can put the
 * palette back to its defaults.
 */
#include "AppStyle.h"

#include "ResourceImages.h"
#include "TRVTexts.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>

void applyApplicationStyle(QApplication &app)
{
    // The factory returns null for a style it does not know; the current style then stays and the
    // palette below is still applied. QApplication takes ownership of the style object.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);

    const QColor window(0x1B, 0x1E, 0x22);
    const QColor base(0x14, 0x17, 0x1B);
    const QColor alternate(0x1F, 0x23, 0x28);
    const QColor button(0x26, 0x2A, 0x30);
    const QColor text(0xD8, 0xDD, 0xE3);
    const QColor dimText(0x7A, 0x82, 0x8C);
    const QColor accent(0x3D, 0xA5, 0xF4);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternate);
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent);
    // The bevel shades are derived, so they follow a change of the base colours. The factors are
    // percentages of brightness: the button's strongest channel is 48, so 130 gives about 62 here,
    // while darker(120) below divides and gives 40.
    palette.setColor(QPalette::Light, button.lighter(130));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(120));
    palette.setColor(QPalette::Dark, base.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Without a group, setColor writes a role for all groups, disabled included, so the dimmed
    // text has to be set after the general colours or it would be overwritten.
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, dimText);
    app.setPalette(palette);

    // Fusion draws a checked tool button barely darker than a plain one on this palette, so the
    // chosen segment of a setting would not show; give it the accent colour.
    app.setStyleSheet(QStringLiteral(
        "SegmentedControl > QToolButton { background: #262A30; border: 1px solid #3A3F46;"
        " border-radius: 3px; padding: 2px 6px; }"
        "SegmentedControl > QToolButton:hover { border-color: #3DA5F4; }"
        "SegmentedControl > QToolButton:checked { background: #3DA5F4; border-color: #3DA5F4; color: white; }"
        "SegmentedControl > QToolButton:disabled { color: #7A828C; }"
        "SegmentedControl > QToolButton:checked:disabled { background: #2E4A61; border-color: #2E4A61; }"));

    QApplication::setWindowIcon(QIcon(imageNamed(QStringLiteral("app_icon"))));
}
