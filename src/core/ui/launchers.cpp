#include "launchers.h"

#include <QHash>

namespace launchers {
namespace {

QHash<QString, Launcher>& table()
{
    static QHash<QString, Launcher> t;
    return t;
}

} // namespace

void add(const QString& key, Launcher launcher)
{
    table().insert(key, std::move(launcher));
}

bool has(const QString& key)
{
    return table().contains(key);
}

bool run(const QString& key, QWidget* parent)
{
    const auto it = table().constFind(key);
    if (it == table().constEnd()) {
        return false;
    }
    const Launcher l = it.value();
    l(parent);
    return true;
}

void remove(const QString& key)
{
    table().remove(key);
}

} // namespace launchers

namespace launchers {
namespace {
KonyvelesRogzit g_konyveles;
SzamlaRogzit g_szamla;
} // namespace

void setKonyvelesRogzit(KonyvelesRogzit f)
{
    g_konyveles = std::move(f);
}

void setSzamlaRogzit(SzamlaRogzit f)
{
    g_szamla = std::move(f);
}

const KonyvelesRogzit& konyvelesRogzit()
{
    return g_konyveles;
}

const SzamlaRogzit& szamlaRogzit()
{
    return g_szamla;
}

} // namespace launchers

namespace launchers {
namespace {
PartnerSzerk g_partner;
} // namespace

void setPartnerSzerk(PartnerSzerk f)
{
    g_partner = std::move(f);
}

const PartnerSzerk& partnerSzerk()
{
    return g_partner;
}

} // namespace launchers

namespace launchers {
namespace {
SzamlaOnlineImport g_onlineImport;
SzamlaImportRogzit g_importRogzit;
} // namespace

void setSzamlaOnlineImport(SzamlaOnlineImport f)
{
    g_onlineImport = std::move(f);
}

const SzamlaOnlineImport& szamlaOnlineImport()
{
    return g_onlineImport;
}

void setSzamlaImportRogzit(SzamlaImportRogzit f)
{
    g_importRogzit = std::move(f);
}

const SzamlaImportRogzit& szamlaImportRogzit()
{
    return g_importRogzit;
}

} // namespace launchers

namespace launchers {
namespace {
PartnerValaszto g_partnerValaszto;
} // namespace

void setPartnerValaszto(PartnerValaszto f)
{
    g_partnerValaszto = std::move(f);
}

const PartnerValaszto& partnerValaszto()
{
    return g_partnerValaszto;
}

} // namespace launchers

namespace launchers {
namespace {
SzamlakJogcimre& szamlakJogcimreFn()
{
    static SzamlakJogcimre f;
    return f;
}
} // namespace

void setSzamlakJogcimre(SzamlakJogcimre f)
{
    szamlakJogcimreFn() = std::move(f);
}

const SzamlakJogcimre& szamlakJogcimre()
{
    return szamlakJogcimreFn();
}
} // namespace launchers
