#pragma once

#include <QSize>
#include <QString>

namespace core {

// The screen the main window opens on: its size in device pixels and its dots per inch.
struct ScreenMetrics
{
    QSize size;
    double ppi = 96;
};

// The program needs at least 1024 x 600 pixels.
bool resolutionTooLow(const ScreenMetrics& screen);
// Above 96 dpi the windows grow with the font: the 1024 x 600 minimum, scaled by ppi / 96,
// must fit strictly inside the screen.
bool scaledScreenTooSmall(const ScreenMetrics& screen);
// A short date format that begins with the year (as the Hungarian "yyyy.MM.dd." does).
bool yearFirstDateFormat(const QString& shortDateFormat);
// The main window's minimum width: 800 pixels at 96 dpi, scaled like the fonts.
int mainWindowMinimumWidth(double ppi);

// The screen and date format checks of the main window's first show, each one switched by
// its per-user setting ("Felbontás ellenőrzés", "DPI ellenőrzés", "Dátumformátum vizsgálat
// induláskor"). The blanks of the date format are removed first. The warnings and the
// question go through the message service; a "Nem" to the question writes "0", so it is
// not asked at the next start.
void startupScreenChecks(const ScreenMetrics& screen, const QString& shortDateFormat);

inline const QString AlacsonyFelbontas =
    QStringLiteral("FIGYELEM!\rÖn olyan alacsony képernyőfelbontást használ, mellyel a program nem használható!\r"
                   "A program futtatásához legalább 1024x600 képernyőfelbontás szükséges!");
inline const QString NagyBetumeret =
    QStringLiteral("FIGYELEM!\r\rÖn a Windows-t jelenleg nem az alapbeállítás szerinti betűmérettel használja, ezért "
                   "egyes ablakok nem fognak kiférni a képernyőre, illetve egyéb megjelenítési hibákat "
                   "tapasztalhat!\r\rA megjelenítési hibák elhárításához állítsa vissza a Windows-t a normál "
                   "(100%-os vagy 96 DPI-s) betűméretre, majd indítsa újra számítógépét!");
// The question about a date format that does not begin with the year.
QString dateFormatQuestion(const QString& format);

} // namespace core
