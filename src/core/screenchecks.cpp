/*
 * Judges whether the screen and the short date format suit the program and tells the user when
 * they do not. The predicates only calculate; startupScreenChecks joins each to its setting, and
 * reads that setting only when the predicate has found something to report.
 */
#include "screenchecks.h"

#include "common/settings.h"
#include "messages/messages.h"

#include <QtMath>

namespace core {
namespace {

const QString beallitasok = QStringLiteral("Beállítások");

bool switchedOn(const QString& setting)
{
    // Only the exact text "1" counts as on, so the "0" written by startupScreenChecks silences the
    // date question.
    return common::RegBeallitasOlvas(true, beallitasok, setting, QStringLiteral("1")) == u"1";
}

} // namespace

bool resolutionTooLow(const ScreenMetrics& screen)
{
    return screen.size.width() < 1024 || screen.size.height() < 600;
}

bool scaledScreenTooSmall(const ScreenMetrics& screen)
{
    // Without this exit, the strict comparison below would reject a screen of exactly 1024 x 600
    // at 96 ppi.
    if (screen.ppi <= 96) {
        return false;
    }
    // At 120 ppi the minimum is 1280 x 750, so a 1280 x 800 screen is too small: its width only
    // equals the limit.
    const int width = qRound(screen.ppi / 96 * 1024);
    const int height = qRound(screen.ppi / 96 * 600);
    return !(screen.size.width() > width && screen.size.height() > height);
}

bool yearFirstDateFormat(const QString& shortDateFormat)
{
    // Upper-casing makes the match case-insensitive; a leading blank would defeat it, so the
    // caller strips blanks first.
    return shortDateFormat.toUpper().startsWith(QLatin1String("YY"));
}

int mainWindowMinimumWidth(double ppi)
{
    // 144 ppi gives 1200 pixels.
    return qRound(ppi / 96 * 800);
}

QString dateFormatQuestion(const QString& format)
{
    return QStringLiteral("A rendszer jelenlegi dátumformátuma (") + format
           + QStringLiteral(") eltér a magyar dátumformátumtól (yyyy.MM.dd.)!\r"
                            "Módosítsa a rendszer területi beállításait, amennyiben szeretné, hogy a dátumok "
                            "megjelenítése év-hó-nap szerint történjen!\r\r"
                            "Szeretné, hogy ez az üzenet a program következő indulásakor is megjelenjen?");
}

void startupScreenChecks(const ScreenMetrics& screen, const QString& shortDateFormat)
{
    QString format = shortDateFormat;
    format.remove(u' ');
    if (resolutionTooLow(screen) && switchedOn(QStringLiteral("Felbontás ellenőrzés"))) {
        platform::messages().warning(AlacsonyFelbontas);
    }
    if (scaledScreenTooSmall(screen) && switchedOn(QStringLiteral("DPI ellenőrzés"))) {
        platform::messages().warning(NagyBetumeret);
    }
    const QString dateSetting = QStringLiteral("Dátumformátum vizsgálat induláskor");
    // The operand order matters: the question appears only for a differing format with the setting
    // on, and only a refusal reaches the write.
    if (!yearFirstDateFormat(format) && switchedOn(dateSetting)
        && !platform::messages().yesNo(QStringLiteral("Figyelem"), dateFormatQuestion(format))) {
        common::RegBeallitasIr(true, beallitasok, dateSetting, QStringLiteral("0"));
    }
}

} // namespace core
