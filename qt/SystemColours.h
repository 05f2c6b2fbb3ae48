#pragma once
// The Windows XP default colour scheme, from the table beside the layouts.
// Layout files name a colour with the dynamic property "systemColour"
// (clInactiveCaptionText, clScrollBar, clMenu, clBtnFace) on the window or
// control it paints; applySystemColours gives each such widget its colour.
#include <QColor>
#include <QString>

class QWidget;

// A name the table does not hold stops the program.
QColor systemColour(const QString& name);

// Paints root and every descendant that names a system colour: the window
// background of forms and panels, the base of edits.
void applySystemColours(QWidget* root);
