#include "LayoutFonts.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

#include <array>
#include <stdexcept>

namespace {

constexpr const char* kPropertyName = "layoutFont";

// Debian's fontconfig rejects bitmap faces; xfonts-wqy lets its own in
// unless that was declined when it was installed, and then the program
// registers the 12 px face itself.
constexpr const char* kSongBitmapFile = "/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf";

// Every font lists the Song face after its own, so Chinese text never falls
// back to fontconfig's choice (a heavy sans here).
//
// Song face: WenQuanYi Bitmap Song (xfonts-wqy) has hand-drawn 12 px bitmaps,
// as 宋体 has, and draws every stroke in full black. Compared at 12 px with the
// outline Song faces Debian has, AR PL SungtiL GB, AR PL UMing and Noto Serif
// CJK SC, whose antialiased strokes come out grey (9 %, 10 % and 21 % of their
// ink pixels dark, against 100 %), it is the only one that reads crisply. Its
// 12 px size is also the smallest it has: smaller requests get it too.
//
// Window font: Nimbus Sans (fonts-urw-base35) at 9 px has a line of 13 px
// (ascent 10, descent 3) and draws "%" 8 px wide, as MS Sans Serif's smallest
// size does. DejaVu Sans and Liberation Sans reach a 13 px line only at sizes
// whose "%" is 9 to 10 px wide and would be clipped by its 8 px label.
//
// 宋体's Latin letters are half-width, 6 px at 12 px and 5 px at 10 px, and the
// labels are sized to them; the bitmap face's own Latin letters are wider, so
// Latin text takes DejaVu Sans Mono, whose advance is 6 px at 10 px and 5 px
// at 8 px.
//
// The Song face's line (ascent 12, descent 3) is taller than 宋体's (10 and 2),
// so text centred in a 12 px label would sit half a pixel low and lose its
// bottom row: labels in that font are given a bottom margin that raises it.
struct LayoutFontRow {
    const char* name;
    const char* face;
    int pixelSize;
    QFont::Weight weight;
    int labelRaise; // pixels a label's text is raised
};

constexpr std::array<LayoutFontRow, 4> kLayoutFonts = {{
    {"MS Sans Serif 13px", "Nimbus Sans", 9, QFont::Normal, 0},
    {"MS Sans Serif 19px bold", "Nimbus Sans", 19, QFont::Bold, 0},
    {"宋体 12px", "DejaVu Sans Mono", 10, QFont::Normal, 1},
    {"宋体 10px", "DejaVu Sans Mono", 8, QFont::Normal, 0},
}};

QString& bitmapSongFace()
{
    static QString face = QString::fromUtf8(kSongFace);
    return face;
}

// The converted face is read glyph by glyph; the PCF makes FreeType read
// the metrics of all its 30,503 glyphs when it is opened. Given to Qt, not
// to fontconfig as a folder of application fonts: fontconfig would keep its
// character set in its cache, but Qt then places the Latin letters beside it
// half a pixel higher than beside the PCF.
bool registerInstalledSongFace()
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(kInstalledSongFile);
    if (!QFile::exists(path))
        return false;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QString::fromUtf8(kInstalledSongFace)))
        return false;
    bitmapSongFace() = QString::fromUtf8(kInstalledSongFace);
    return true;
}

QFont fontOf(const LayoutFontRow& row)
{
    QFont font;
    font.setFamilies({QString::fromUtf8(row.face), SongFace()});
    font.setPixelSize(row.pixelSize);
    font.setWeight(row.weight);
    return font;
}

const std::array<QFont, kLayoutFonts.size()>& resolvedFonts()
{
    static const std::array<QFont, kLayoutFonts.size()> fonts = [] {
        std::array<QFont, kLayoutFonts.size()> built;
        for (std::size_t i = 0; i < kLayoutFonts.size(); ++i)
            built[i] = fontOf(kLayoutFonts[i]);
        return built;
    }();
    return fonts;
}

} // namespace

QString SongFace()
{
    return qApp->devicePixelRatio() > 1 ? QString::fromUtf8(kScaledSongFace) : bitmapSongFace();
}

const QFont& LayoutFont(const QString& name)
{
    for (std::size_t i = 0; i < kLayoutFonts.size(); ++i)
        if (name == QString::fromUtf8(kLayoutFonts[i].name))
            return resolvedFonts()[i];
    throw std::invalid_argument("unknown layout font: " + name.toStdString());
}

void InstallLayoutFonts()
{
    // A scaled screen draws the outline face; the bitmaps are not needed.
    const bool bitmaps = qApp->devicePixelRatio() <= 1;
    // Asked by its own name: hasFamily() would first run the name through
    // fontconfig's substitution rules, a pass over its whole configuration.
    if (bitmaps && !registerInstalledSongFace() &&
        !QFontDatabase::families().contains(QString::fromUtf8(kSongFace), Qt::CaseInsensitive))
        QFontDatabase::addApplicationFont(QString::fromUtf8(kSongBitmapFile));
    QApplication::setFont(LayoutFont(QStringLiteral("MS Sans Serif 13px")));
}

void ApplyLayoutFonts(QWidget* root)
{
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    const auto apply = [](QWidget* widget) {
        const QVariant name = widget->property(kPropertyName);
        if (name.isValid())
            widget->setFont(LayoutFont(name.toString()));
    };
    apply(root);
    for (QWidget* child : children)
        apply(child);
    // Labels that inherit a font are raised as much as those that name it.
    for (QWidget* child : children)
        if (auto* label = qobject_cast<QLabel*>(child))
            for (std::size_t i = 0; i < kLayoutFonts.size(); ++i)
                if (kLayoutFonts[i].labelRaise > 0 && label->font() == resolvedFonts()[i])
                    label->setContentsMargins(0, 0, 0, kLayoutFonts[i].labelRaise);
}
