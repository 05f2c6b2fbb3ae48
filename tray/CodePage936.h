#pragma once
// Texts in code page 936, the ANSI code page of Simplified Chinese Windows,
// in which the notification area counts and carries the icon's tip.
#include <QByteArray>
#include <QString>

// A character that code page 936 cannot hold becomes "?".
QByteArray ToCodePage936(const QString& text);
QString FromCodePage936(const QByteArray& bytes);
