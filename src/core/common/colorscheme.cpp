/*
 * Fills the colours of a session in one pass: the first group from constants, the rest through
 * registryColor, which prefers the user's stored number to the default given beside it.
 */
#include "common/colorscheme.h"

#include "common/colors.h"
#include "session.h"
#include "settings/settings.h"

namespace common {
namespace {

QColor registryColor(const QString& name, qint64 defaultValue)
{
    // The default goes in as text, so a missing value and a stored one take the same path through
    // the parser.
    const QString text = platform::Settings::read(true, QStringLiteral("Színek"), name, QString::number(defaultValue));
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // SzinBGR uses only the low three bytes: 8421631 becomes red 255, green 128, blue 128, and a
    // stored -1 becomes white.
    return common::SzinBGR(int(ok ? v : defaultValue));
}

} // namespace

void SzinekBetoltese(Session& s)
{
    s.AblakSzin = common::SzinBGR(16575460);
    s.FejlecSzin = Qt::white;
    s.FejlecCsikSzin = common::SzinBGR(33023);
    s.GombSzin = common::SzinBGR(16575460);
    s.GombPanelSzin = common::SzinBGR(16309203);
    s.FeliratSzin = Qt::black;
    s.LinkSzin = common::SzinBGR(12997632);
    s.FigyelemHatterSzin = common::SzinBGR(14024703);
    s.FigyelemKeretSzin = common::SzinBGR(11235900);
    s.FigyelmeztetoSzin = common::SzinBGR(3026221);
    // From here on the user's values count. The names are the keys of the stored values, so a
    // renamed one no longer finds its old colour.
    s.RejtettSorSzin = registryColor(QStringLiteral("Rejtett sor"), 8421631);
    s.SzamlaNormalSzin = registryColor(QStringLiteral("Számla normál"), 16777215);
    s.SzamlaKintlevosegSzin = registryColor(QStringLiteral("Számla kintlévőség"), 15918807);
    s.SzamlaLejartKintlevosegSzin = registryColor(QStringLiteral("Számla lejárt kintlévőség"), 14927524);
    s.SzamlaKesedelmesFizetoSzin = registryColor(QStringLiteral("Számla késedelmes fizető"), 16777215);
    s.NegativEgyenlegSzin = registryColor(QStringLiteral("Negatív pénztár egyenleg"), 8421631);
    s.BevetelOszlopSzin = registryColor(QStringLiteral("Bevétel oszlopok fejléce"), 13696479);
    s.KiadasOszlopSzin = registryColor(QStringLiteral("Kiadás oszlopok fejléce"), 14671871);
    s.AktualisSorSzin = registryColor(QStringLiteral("Aktuális sor"), 16777215);
    s.ListaNyomtatasSzin = registryColor(QStringLiteral("Lista nyomtatás brush"), 14474460);
}

} // namespace common
