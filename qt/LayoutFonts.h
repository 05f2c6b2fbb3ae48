#pragma once
// The faces the layouts name, "MS Sans Serif" and "宋体", are Windows fonts.
// Each font the layouts use is mapped once, here, to a Debian face and a
// pixel size that keep the metrics the layout was drawn for.
#include <QFont>
#include <QString>

class QWidget;

// The one face all Chinese text is drawn in, whatever font a control has:
// the 12 px bitmaps of WenQuanYi Bitmap Song, from the OpenType bitmap font
// installed with the program, or from the packaged PCF where that file is
// missing.
inline constexpr const char* kSongFace = "WenQuanYi Bitmap Song";
inline constexpr const char* kInstalledSongFace = "WenQuanYi Bitmap Song 12px";
// Where the converted face is installed, from the executable's folder.
inline constexpr const char* kInstalledSongFile = "../share/pricecalc/fonts/wenquanyi-bitmap-song-12px.otb";
// The same where a pixel of the layout is several on the screen: the bitmap
// face has no strikes larger than 12 px, and its glyphs would stay small
// while the layout around them doubles.
inline constexpr const char* kScaledSongFace = "AR PL UMing CN";

// The face Chinese text is drawn in, once InstallLayoutFonts() has run.
QString SongFace();

// The font a layout names, e.g. "宋体 12px" or "MS Sans Serif 19px bold";
// an unknown name is a fault in our own layouts and throws.
const QFont& LayoutFont(const QString& name);

// The window font ("MS Sans Serif" at a text height of 13 px) becomes the
// application's default, so menus, tooltips and message boxes have it too.
void InstallLayoutFonts();

// Gives every widget under root (root included) that names a font in its
// "layoutFont" property that font.
void ApplyLayoutFonts(QWidget* root);
