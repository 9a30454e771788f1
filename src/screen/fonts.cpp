#include "fonts.h"

QFont defaultFont()
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    return font;
}
