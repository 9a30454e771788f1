/*
 * Builds the window's fonts from one base size and asks fontconfig whether a font for Japanese
 * exists. textScale() turns a layout unit into the kind of factor that scaledFont() and
 * reportFont() take. The result of findJapaneseFont() goes to missingJapaneseFont(), which keeps
 * the search apart from the translated warning.
 */
#include "fonts.h"

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>

#include <cmath>
#include <memory>

namespace olvenna {

namespace {
constexpr int BasePixelSize = 16;
constexpr float BaseUnit = 1536; // twips: a tenth of a 1024-pixel screen
} // namespace

QFont defaultFont()
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(BasePixelSize);
    return font;
}

// A unit of 768 gives 0.5 and one of 3072 gives 2; zero, a negative unit or NaN gives 1.
double textScale(float unit) { return unit > 0 ? double(unit / BaseUnit) : 1.0; }

QFont scaledFont(double scale)
{
    QFont font = defaultFont();
    // A scale of 1.25 gives 20 pixels; 0.01 would round to 0, which Qt does not accept as a pixel
    // size.
    font.setPixelSize(std::max(1, int(std::lround(BasePixelSize * scale))));
    return font;
}

QFont reportFont(double scale)
{
    QFont font(QStringLiteral("IPAPGothic"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, int(std::lround(BasePixelSize * scale))));
    return font;
}

JapaneseFont findJapaneseFont()
{
    // Asks fontconfig itself, as Qt does when it picks a font: a font that covers the Japanese
    // language, whatever its name. The configuration is the one Qt goes on to use.
    if (!FcInit())
        return JapaneseFont::NoConfiguration;
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    const std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> japanese(FcLangSetCreate(), FcLangSetDestroy);
    FcLangSetAdd(japanese.get(), reinterpret_cast<const FcChar8*>("ja"));
    // The pattern takes a copy of the language set, so each is still freed by its own holder.
    FcPatternAddLangSet(pattern.get(), FC_LANG, japanese.get());
    // Only the family is fetched, since all that counts is whether the list is empty.
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> fields(
        FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
    // A null configuration means the current one, which FcInit() has loaded.
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), fields.get()), FcFontSetDestroy);
    return fonts && fonts->nfont > 0 ? JapaneseFont::Found : JapaneseFont::Missing;
}

QString missingJapaneseFont(JapaneseFont found)
{
    switch (found) {
    case JapaneseFont::Found:
        return QString();
    case JapaneseFont::NoConfiguration:
        return QCoreApplication::translate("Fonts",
            "cannot read the font configuration: Japanese text may show as boxes; "
            "the Debian package fonts-ipafont-gothic brings a Japanese font");
    case JapaneseFont::Missing:
        break;
    }
    return QCoreApplication::translate("Fonts",
        "no font with Japanese glyphs is installed: Japanese text shows as boxes; "
        "the Debian package fonts-ipafont-gothic brings one");
}

} // namespace olvenna
