#include "frissites.h"

#include "common/settings.h"
#include "common/text.h"
#include "dbservices.h"
#include "messages/messages.h"
#include "process/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace core {

namespace {

platform::MessageService& msg()
{
    return platform::messages();
}

bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

QString machine(const QString& name, const QString& defaultValue)
{
    return common::RegBeallitasOlvas(false, QString(), name, defaultValue);
}

// The downloads go to a folder of the user's own that nobody else may read or replace.
QString privateFolder()
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/frissites");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

bool httpsAddress(const QString& address)
{
    const QUrl u(address);
    return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty();
}

} // namespace

QString katalogusSzoveg(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    QStringDecoder cp1250("windows-1250");
    return cp1250.isValid() ? QString(cp1250.decode(bytes)) : QString::fromLatin1(bytes);
}

FrissitesKatalogus katalogusOlvasas(const QByteArray& bytes)
{
    FrissitesKatalogus k;
    const QString id = QString::number(FrissitesProgramAzonosito);
    bool version = false;
    for (QString line : katalogusSzoveg(bytes).split(u'\n')) {
        while (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty()) {
            continue;
        }
        QString rest = line;
        enum { Plain, Detail, Sysmsg } form = Plain;
        if (rest.startsWith(QLatin1String("DETAIL:"))) {
            form = Detail;
            rest = rest.mid(7);
        } else if (rest.startsWith(QLatin1String("SYSMSG:"))) {
            form = Sysmsg;
            rest = rest.mid(7);
        }
        const QStringList f = rest.split(u'|');
        int program = 0;
        if (!wholeNumber(f.value(0), &program)) {
            return {}; // not a catalogue: an error page, or a broken line
        }
        if (program != FrissitesProgramAzonosito) {
            continue;
        }
        KatalogusSor s;
        if (form == Plain) {
            s.kind = KatalogusSor::Kind::Verzio;
            s.verzio = f.value(1).trimmed();
            if (s.verzio.isEmpty()) {
                return {};
            }
            version = true;
        } else if (form == Detail) {
            s.kind = KatalogusSor::Kind::Reszletek;
            // Every "|" of the notes is dropped; "<br>" is a line break.
            s.szoveg = QStringList(f.mid(2)).join(QString()).replace(QStringLiteral("<br>"), QStringLiteral("\r"));
        } else {
            s.kind = KatalogusSor::Kind::Uzenet;
            const QString range = f.value(1);
            const qsizetype dash = range.indexOf(u'-');
            if (dash < 0 || !wholeNumber(range.left(dash), &s.elsoBuild)
                || !wholeNumber(range.mid(dash + 1), &s.utolsoBuild) || !wholeNumber(f.value(3), &s.szam)) {
                return {};
            }
            s.feltetelek = f.value(2);
            s.cim = f.value(4).trimmed();
            s.szoveg = f.value(5);
        }
        k.sorok.append(s);
    }
    k.ok = version;
    if (!k.ok) {
        k.sorok.clear();
    }
    return k;
}

bool uzenetErvenyes(const KatalogusSor& u, int build, bool navBekotve)
{
    if (build < u.elsoBuild || build > u.utolsoBuild) {
        return false;
    }
    if (u.feltetelek.contains(QLatin1String("NAVBEKOT_1")) && !navBekotve) {
        return false;
    }
    if (u.feltetelek.contains(QLatin1String("NAVBEKOT_0")) && navBekotve) {
        return false;
    }
    return true;
}

QString frissitesiMappa()
{
    QString m = machine(QStringLiteral("Frissítési mappa"),
                        QStringLiteral("https://") + GyartoWebhely() + QStringLiteral("/letoltes/frissitesek"));
    while (m.endsWith(u'/')) {
        m.chop(1);
    }
    return m;
}

QString frissitesLetoltoOldal()
{
    QString site = GyartoWebhely();
    if (!site.contains(QLatin1String("://"))) {
        site = QStringLiteral("https://") + site;
    }
    return site + QStringLiteral("/frissites.php?programid=11");
}

QString frissitesTanusitvany()
{
    return machine(QStringLiteral("Frissítés tanúsítvány"), QString());
}

QString telepitoNev(const QString& verzio)
{
    return QStringLiteral("stelvarodnik_frissites_") + QString(verzio).replace(u'.', u'_')
           + machine(QStringLiteral("Telepítő végződés"), QStringLiteral(".run"));
}

bool alairasEllenorzes(const QString& file, const QString& signatureFile, const QString& certificateFile)
{
    auto bioFile = [](const QString& path) {
        return std::unique_ptr<BIO, decltype(&BIO_free)>(BIO_new_file(QFile::encodeName(path).constData(), "rb"),
                                                         &BIO_free);
    };
    auto cert = bioFile(certificateFile);
    auto sig = bioFile(signatureFile);
    auto content = bioFile(file);
    if (!cert || !sig || !content) {
        ERR_clear_error();
        return false;
    }
    std::unique_ptr<X509, decltype(&X509_free)> anchor(PEM_read_bio_X509(cert.get(), nullptr, nullptr, nullptr),
                                                       &X509_free);
    CMS_ContentInfo* raw = d2i_CMS_bio(sig.get(), nullptr);
    if (!raw) {
        BIO_reset(sig.get());
        raw = static_cast<CMS_ContentInfo*>(PEM_ASN1_read_bio(reinterpret_cast<d2i_of_void*>(&d2i_CMS_ContentInfo),
                                                              PEM_STRING_CMS,
                                                              sig.get(),
                                                              nullptr,
                                                              nullptr,
                                                              nullptr));
    }
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(raw, &CMS_ContentInfo_free);
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
    bool ok = false;
    if (anchor && cms && store && X509_STORE_add_cert(store.get(), anchor.get()) == 1) {
        // The configured certificate is the anchor whether it is a root or the signer itself.
        X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
        X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
        ok = CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) == 1;
    }
    ERR_clear_error();
    return ok;
}

bool pullvaneLetoltes(const QString& programUtvonal, const QString& address, const QString& file)
{
    QFile::remove(file);
    const platform::ProcessResult r =
        platform::processRunner().run(platform::transferProgramPath(programUtvonal, QStringLiteral("pullvane")),
                                      {QStringLiteral("file:") + file, QStringLiteral("url:") + address},
                                      platform::pullvaneWaitBound);
    return r.finished() && QFileInfo(file).isFile();
}

void VerzioLetoltoOldalMegnyitasa(const FrissitesKornyezet& env)
{
    msg().warning(QStringLiteral("A frissítés telepítése előtt feltétlen lépjen ki a programból!"));
    if (!env.openUrl || !env.openUrl(QUrl(frissitesLetoltoOldal()))) {
        msg().warning(QStringLiteral("Az internet böngésző alkalmazás automatikus megnyitása nem sikerült!\rA "
                                     "frissítés letöltéséhez látogasson el honlapunkra:\r")
                      + GyartoWebhely());
    }
}

bool FrissitesKeresese(const FrissitesKornyezet& env, bool Csendes, bool VerzioKereses, bool RendszeruzenetKereses)
{
    const int build = common::VerzioBuildSzam(env.programVerzio);
    const QString mappa = frissitesiMappa();
    const QString folder = privateFolder();
    const QString catalogueFile = QDir(folder).filePath(QStringLiteral("!fajlinfo.txt"));
    bool failed = !httpsAddress(mappa);
    bool telepites = false;
    QString verzio;
    if (!failed) {
        failed = !pullvaneLetoltes(env.programUtvonal, mappa + QStringLiteral("/!fajlinfo.txt"), catalogueFile);
    }
    FrissitesKatalogus k;
    if (!failed) {
        QFile f(catalogueFile);
        failed = !f.open(QIODevice::ReadOnly);
        if (!failed) {
            k = katalogusOlvasas(f.readAll());
            failed = !k.ok;
        }
        f.close();
        QFile::remove(catalogueFile);
    }
    QString reszletek;
    for (const KatalogusSor& s : k.sorok) {
        if (s.kind == KatalogusSor::Kind::Verzio) {
            verzio = s.verzio;
            if (!VerzioKereses) {
                continue;
            }
            if (build < common::VerzioBuildSzam(s.verzio)) {
                QString q = QStringLiteral("Már elérhető a program új verziója (") + s.verzio + u')';
                q += reszletek.isEmpty() ? QStringLiteral("!\r\r")
                                         : QStringLiteral(", mely az alábbi fejlesztéseket tartalmazza:\r\r")
                                               + reszletek + QStringLiteral("\r\r");
                q += QStringLiteral("Kívánja most feltelepíteni az új verziót?");
                if (msg().yesNo(QStringLiteral("Frissítés"), q)) {
                    msg().warning(QStringLiteral(
                        "Figyelem!\r\rAmennyiben a programot hálózatosan használja más felhasználókkal közösen, úgy "
                        "nagyon fontos, hogy a frissítést csak akkor telepítse, ha minden felhasználó, minden gépen "
                        "bezárta a programot! Több számítógép esetén a frissítést minden számítógépen el kell majd "
                        "végezni!\r\rÉrtesítse most a többi felhasználót, hogy zárják be a programot, majd kattintson "
                        "az OK gombra!"));
                    if (msg().yesNo(QStringLiteral("Figyelem"),
                                    QStringLiteral("Biztos benne, hogy minden gépén bezárták a programot és indulhat a "
                                                   "telepítés?"))) {
                        telepites = true;
                        break;
                    }
                } else if (!msg().yesNo(QStringLiteral("Kérdés"),
                                        QStringLiteral("Szeretné, hogy a program a jövőben is automatikusan értesítse "
                                                       "Önt az új verziók megjelenéséről?"))) {
                    common::RegBeallitasIr(true,
                                           QStringLiteral("Beállítások"),
                                           QStringLiteral("Frissítések keresése"),
                                           QStringLiteral("0"));
                }
            } else if (!Csendes) {
                msg().information(QStringLiteral("Jelenleg Ön a program legfrissebb verzióját használja!"));
            }
        } else if (s.kind == KatalogusSor::Kind::Reszletek) {
            if (VerzioKereses) {
                reszletek = s.szoveg;
            }
        } else if (RendszeruzenetKereses) {
            const QString olvasott = QStringLiteral("Olvasott uzenet_") + QString::number(s.szam);
            if (!uzenetErvenyes(s, build, env.navBekotve)
                || common::RegBeallitasOlvas(true, QStringLiteral("Rendszeruzenet"), olvasott, QStringLiteral("0"))
                       != QLatin1String("0")) {
                continue;
            }
            QString q = s.szoveg + QStringLiteral("\r\r");
            if (!s.cim.isEmpty()) {
                q += QStringLiteral("Az üzenet elolvasása után a program fel fogja navigálni erre az oldalra:\r")
                     + s.cim + QStringLiteral("\r\r");
            }
            q += QStringLiteral("Szeretné, hogy ez az üzenet legközelebb is megjelenjen?");
            if (!msg().yesNo(QStringLiteral("Rendszerüzenet"), q)) {
                common::RegBeallitasIr(true, QStringLiteral("Rendszeruzenet"), olvasott, QStringLiteral("1"));
            }
            if (!s.cim.isEmpty()) {
                // Only web pages open; any other scheme (file:, a program's) stays text.
                const QUrl url(s.cim);
                const bool web =
                    url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
                if (!web || !env.openUrl || !env.openUrl(url)) {
                    msg().warning(QStringLiteral("Az internet böngésző alkalmazás automatikus megnyitása nem "
                                                 "sikerült!\rLátogassa meg az alábbi linket:\r")
                                  + s.cim);
                }
            }
        }
    }

    if (telepites && !failed) {
        const QString installer = QDir(folder).filePath(telepitoNev(verzio));
        const QString signature = installer + QStringLiteral(".p7s");
        const QString address = mappa + u'/' + telepitoNev(verzio);
        const bool ok = pullvaneLetoltes(env.programUtvonal, address, installer)
                        && pullvaneLetoltes(env.programUtvonal, address + QStringLiteral(".p7s"), signature)
                        && alairasEllenorzes(installer, signature, frissitesTanusitvany());
        QFile::remove(signature);
        if (!ok) {
            QFile::remove(installer);
            failed = true;
        } else {
            QFile::setPermissions(installer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            if (env.inditas && env.inditas(installer)) {
                if (env.programVege) {
                    env.programVege();
                }
            } else {
                failed = true;
            }
        }
    }
    if (failed && !Csendes && VerzioKereses) {
        if (msg().yesNo(QStringLiteral("Frissítés"),
                        QStringLiteral("Nem sikerült az Interneten keresztül történő kapcsolódás!\r\rKívánja megnyitni "
                                       "a frissítés letöltésére szolgáló weboldalt?"))) {
            VerzioLetoltoOldalMegnyitasa(env);
        }
    }
    return !failed;
}

} // namespace core
