/*
 * Looks for program updates and system messages on the web, asks the user about them and starts a
 * downloaded installer once its signature has been verified. FrissitesKeresese leads the way: it
 * reads the settings, fetches the catalogue with letoltes, decodes it, and lets
 * FrissitesKatalogusFeldolgozas hold the dialogs and return a decision. If that decision is to
 * install, the package and its signature are downloaded, and FrissitesAlairasEllenorzes must
 * accept them before the installer is handed to the callback. The user's choices live in the
 * settings, where the menu functions read and change them; FrissitesKeresese does not consult the
 * two switches but goes by its arguments.
 */
#include "frissites.h"

#include "common/settings.h"
#include "common/text.h"
#include "dbservices.h"
#include "messages/messages.h"
#include "process/process.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTextCodec>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <optional>

namespace core {

namespace {

const QString Beallitasok = QStringLiteral("Beállítások");
const QString FrissitesekKeresese = QStringLiteral("Frissítések keresése");
// A key of the stored settings, without the accent that the dialog title "Rendszerüzenet" has.
// Correcting the spelling of this or the neighbouring keys would lose the choices already saved.
const QString Rendszeruzenet = QStringLiteral("Rendszeruzenet");
const QString UzenetekEngedelyezese = QStringLiteral("Rendszeruzenetek engedelyezese");
const QString BongeszoHiba = QStringLiteral("Az internet böngésző alkalmazás automatikus megnyitása nem sikerült!\r");

// Tells a broken number from a zero: " 12 " gives 12, while "", "12a" and a number too large for
// int give nullopt. A field missing from a catalogue line arrives here as an empty string and so
// counts as broken.
std::optional<int> egesz(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Shows the hourglass for as long as the object lives. Qt keeps override cursors on a stack, so
// each one set must be taken off again, and the destructor does that on an early return too.
// Without a GUI application it does nothing.
class Homokora
{
public:
    Homokora()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_set = true;
        }
    }
    ~Homokora()
    {
        if (m_set) {
            QGuiApplication::restoreOverrideCursor();
        }
    }

private:
    // Remembers what the constructor did, so that the destructor takes off only a cursor this
    // object has set.
    bool m_set = false;
};

// pullvane into a fresh file; true only when it ended by itself and left the file.
bool letoltes(const QString& programFolder, const QString& address, const QString& file)
{
    // A file left from an earlier attempt must not pass the test of existence and size below.
    QFile::remove(file);
    const platform::ProcessResult r =
        platform::processRunner().run(platform::transferProgramPath(programFolder, QStringLiteral("pullvane")),
                                      {QStringLiteral("file:") + file, QStringLiteral("url:") + address},
                                      platform::pullvaneWaitBound);
    // An exit code of zero is not enough: the file must be there and must not be empty.
    return r.finished() && r.exitCode == 0 && QFileInfo(file).isFile() && QFileInfo(file).size() > 0;
}

QString mappaCim(const QString& folder, const QString& name)
{
    QString f = folder;
    while (f.endsWith(u'/')) {
        f.chop(1);
    }
    return f + u'/' + name;
}

// A system message: its builds, conditions, number, address and text; nullopt for a
// broken number.
struct Uzenet
{
    // First and last build the message is meant for; both ends belong to the range.
    int elso = 0;
    int utolso = 0;
    // Searched for the words NAVBEKOT_1 and NAVBEKOT_0; other content has no effect.
    QString feltetelek;
    // Part of the settings key that marks the message as read, so a number used again for a new
    // message would hide it from those who dismissed the old one.
    int szam = 0;
    // May be empty: then no page is offered or opened.
    QString cim;
    QString szoveg;
};

// Takes the fields after the program number by position: "100-250", "NAVBEKOT_1", "7", an address
// and the text give the builds 100 to 250, the condition, number 7 and the rest. Only the numbers
// are checked; a missing address or text stays empty.
std::optional<Uzenet> uzenetMezok(const QStringList& f)
{
    Uzenet u;
    const QStringList builds = f.value(1).split(u'-');
    const auto elso = egesz(builds.value(0));
    const auto utolso = egesz(builds.value(1));
    const auto szam = egesz(f.value(3));
    // Exactly two parts are wanted, so "100" and "1-2-3" are broken. The optionals may be
    // dereferenced only after this test.
    if (builds.size() != 2 || !elso || !utolso || !szam) {
        return std::nullopt;
    }
    u.elso = *elso;
    u.utolso = *utolso;
    u.feltetelek = f.value(2);
    u.szam = *szam;
    u.cim = f.value(4).trimmed();
    u.szoveg = f.value(5);
    return u;
}

} // namespace

FrissitesBeallitasok FrissitesBeallitasokOlvasasa(const QString& programFolder)
{
    FrissitesBeallitasok b;
    // Read first, because the default of the update folder is built from it.
    b.webhely = GyartoWebhely();
    b.frissitesMappa =
        common::RegBeallitasOlvas(false,
                                  QString(),
                                  QStringLiteral("Frissítési mappa"),
                                  QStringLiteral("https://") + b.webhely + QStringLiteral("/letoltes/frissitesek"));
    // Names the one certificate whose signature FrissitesAlairasEllenorzes accepts; without a
    // setting it is the file that lies in the program folder.
    b.tanusitvany = common::RegBeallitasOlvas(false,
                                              QString(),
                                              QStringLiteral("Kódaláíró tanúsítvány"),
                                              programFolder + QStringLiteral("/SSL/kodalairo.pem"));
    // A self-extracting package replaces the Windows installer here.
    b.telepitoKiterjesztes = common::RegBeallitasOlvas(
        false, QString(), QStringLiteral("Frissítő telepítő kiterjesztése"), QStringLiteral(".run"));
    return b;
}

// Tries UTF-8 first and takes the text for Windows-1250 only if that fails. The order matters:
// Windows-1250 text with Hungarian letters is rarely valid UTF-8 (ő is the single byte F5, which
// UTF-8 does not use), while the reverse test would hardly ever fail.
QString FrissitesKatalogusSzoveg(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the data an error instead of something kept
    // for a next call.
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The call returns a lazy object and the conversion to QString does the decoding, so the type
    // must stay written out: with auto, hasError would be asked before anything was decoded.
    const QString text = toUtf16(bytes);
    if (!toUtf16.hasError()) {
        return text;
    }
    QTextCodec* codec = QTextCodec::codecForName("Windows-1250");
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

// "3.2.1" and ".run" give "stelvarodnik_frissites_3_2_1.run". The name serves both as the local
// file and as the last part of the download address, so it has to agree with the name used on the
// web server.
QString FrissitesTelepitoNev(const QString& version, const QString& ending)
{
    return QStringLiteral("stelvarodnik_frissites_") + QString(version).replace(u'.', u'_') + ending;
}

// Accepts only a complete address: without a scheme or without a host it is false, and so are
// file: and the other schemes.
bool WebCim(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http");
}

// Works through the catalogue from top to bottom and asks its questions as the lines come, so
// their order counts: the notes of a DETAIL line appear only if it stands before the version line.
// A broken number ends the run as failed, but answers given until then are already stored.
FrissitesDontes FrissitesKatalogusFeldolgozas(const QString& catalogue, const FrissitesKatalogusKornyezet& ctx)
{
    FrissitesDontes d;
    auto& msg = platform::messages();
    QString megjegyzes;
    QString text = catalogue;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("DETAIL:"))) {
            // Both prefixes, DETAIL: and SYSMSG:, are seven characters long.
            const QStringList f = line.mid(7).split(u'|');
            const auto id = egesz(f.value(0));
            if (!id) {
                d.sikertelen = true;
                return d;
            }
            // The second field is skipped and the notes start at the third. A later DETAIL line
            // for this program replaces the notes of an earlier one.
            if (*id == FrissitesProgramAzonosito && ctx.VerzioKereses) {
                // The notes run to the end of the line; "|" inside them is dropped.
                megjegyzes = f.mid(2).join(QString()).replace(QStringLiteral("<br>"), QStringLiteral("\r"));
            }
            continue;
        }
        if (line.startsWith(QStringLiteral("SYSMSG:"))) {
            const QStringList f = line.mid(7).split(u'|');
            const auto id = egesz(f.value(0));
            if (!id) {
                d.sikertelen = true;
                return d;
            }
            // Tested before the other fields are read, so a malformed message for another program
            // does not make the catalogue fail; only its program number has to be readable.
            if (*id != FrissitesProgramAzonosito || !ctx.RendszeruzenetKereses) {
                continue;
            }
            const auto u = uzenetMezok(f);
            if (!u) {
                d.sikertelen = true;
                return d;
            }
            // With the range 100-250, build 250 still gets the message and build 251 does not.
            if (ctx.programBuild < u->elso || ctx.programBuild > u->utolso) {
                continue;
            }
            // Each word excludes one state of the connection, so a message without either goes to
            // everybody and one with both to nobody.
            if ((u->feltetelek.contains(QStringLiteral("NAVBEKOT_1")) && !ctx.navBekotve)
                || (u->feltetelek.contains(QStringLiteral("NAVBEKOT_0")) && ctx.navBekotve)) {
                continue;
            }
            const QString olvasott = QStringLiteral("Olvasott uzenet_") + QString::number(u->szam);
            // The mark is kept for each message number. Anything but "0" counts as read.
            if (common::RegBeallitasOlvas(true, Rendszeruzenet, olvasott, QStringLiteral("0")) != u"0") {
                continue;
            }
            QString q = u->szoveg + QStringLiteral("\r\r");
            if (!u->cim.isEmpty()) {
                q += QStringLiteral("Az üzenet elolvasása után a program fel fogja navigálni erre az oldalra:\r")
                     + u->cim + QStringLiteral("\r\r");
            }
            q += QStringLiteral("Szeretné, hogy ez az üzenet legközelebb is megjelenjen?");
            // The question is whether to show the message again, so it is the answer no that
            // stores the mark.
            if (!msg.yesNo(QStringLiteral("Rendszerüzenet"), q)) {
                common::RegBeallitasIr(true, Rendszeruzenet, olvasott, QStringLiteral("1"));
            }
            if (!u->cim.isEmpty()) {
                // A remote catalogue must not start local handlers: web addresses only.
                const QUrl url = QUrl::fromUserInput(u->cim);
                // The check is made on the address as written, not on the result of fromUserInput,
                // which would complete "example.hu" to a web address and turn a local path into a
                // file: one. An address without a scheme is therefore only shown in the warning.
                const bool opened = WebCim(QUrl(u->cim)) && ctx.megnyitas && ctx.megnyitas(url);
                if (!opened) {
                    msg.warning(BongeszoHiba + QStringLiteral("Látogassa meg az alábbi linket:\r") + u->cim);
                }
            }
            continue;
        }
        const QStringList f = line.split(u'|');
        // The number is compared as text, so a space before it makes the line one of another
        // program. Empty lines and unknown kinds of line also end here.
        if (f.size() < 2 || f.value(0) != QString::number(FrissitesProgramAzonosito)) {
            continue;
        }
        // Stored even when no version search was asked for; the caller builds the installer's name
        // from it.
        d.ujVerzio = f.value(1).trimmed();
        if (!ctx.VerzioKereses) {
            continue;
        }
        // Only a higher build in the catalogue counts as new; an equal or lower one leads to the
        // message that the program is up to date.
        if (ctx.programBuild < common::VerzioBuildSzam(d.ujVerzio)) {
            QString q = QStringLiteral("Már elérhető a program új verziója (") + d.ujVerzio + u')';
            if (megjegyzes.isEmpty()) {
                q += QStringLiteral("!\r\r");
            } else {
                q += QStringLiteral(", mely az alábbi fejlesztéseket tartalmazza:\r\r") + megjegyzes
                     + QStringLiteral("\r\r");
            }
            q += QStringLiteral("Kívánja most feltelepíteni az új verziót?");
            if (msg.yesNo(QStringLiteral("Frissítés"), q)) {
                msg.warning(QStringLiteral(
                    "Figyelem!\r\rAmennyiben a programot hálózatosan használja más felhasználókkal közösen, úgy "
                    "nagyon fontos, hogy a frissítést csak akkor telepítse, ha minden felhasználó, minden gépen "
                    "bezárta a programot! Több számítógép esetén a frissítést minden számítógépen el kell majd "
                    "végezni!\r\rÉrtesítse most a többi felhasználót, hogy zárják be a programot, majd kattintson az "
                    "OK gombra!"));
                // Saying no here only puts the installation off: neither the decision nor the
                // automatic search is changed, and the reading goes on.
                if (msg.yesNo(QStringLiteral("Figyelem"),
                              QStringLiteral(
                                  "Biztos benne, hogy minden gépén bezárták a programot és indulhat a telepítés?"))) {
                    // Returns at once, so system messages further down are left for a later check.
                    d.telepites = true;
                    return d;
                }
            } else if (!msg.yesNo(QStringLiteral("Kérdés"),
                                  QStringLiteral("Szeretné, hogy a program a jövőben is automatikusan értesítse Önt "
                                                 "az új verziók megjelenéséről?"))) {
                // The same setting that VerzioMenuKapcsolok reads, so the menu will then offer to
                // switch the search on again.
                common::RegBeallitasIr(true, Beallitasok, FrissitesekKeresese, QStringLiteral("0"));
            }
        } else if (!ctx.Csendes) {
            // Csendes silences only this message; the question about a new version and the system
            // messages appear in a silent check as well.
            msg.information(QStringLiteral("Jelenleg Ön a program legfrissebb verzióját használja!"));
        }
    }
    return d;
}

// Checks a detached CMS signature over the installer's bytes: reads the three files, parses the
// certificate and the signature, verifies with that certificate as the only anchor, and finally
// compares the signers with it. False comes with a reason in why, which may be null.
bool FrissitesAlairasEllenorzes(const QString& installer,
                                const QString& signature,
                                const QString& certificate,
                                QString* why)
{
    // OpenSSL keeps its errors in a queue of the thread. Emptying it on the way out keeps them
    // from being taken for the failure of a later, unrelated call.
    const auto fail = [why](const QString& text) {
        if (why) {
            *why = text;
        }
        ERR_clear_error();
        return false;
    };
    QFile certFile(certificate);
    QFile sigFile(signature);
    QFile content(installer);
    if (!certFile.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("a kódaláíró tanúsítvány nem olvasható"));
    }
    if (!sigFile.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("az aláírás hiányzik"));
    }
    if (!content.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("a telepítő hiányzik"));
    }
    const QByteArray certPem = certFile.readAll();
    const QByteArray sig = sigFile.readAll();
    const QByteArray data = content.readAll();

    using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
    // The BIO reads the array in place and makes no copy, so certPem has to outlive it. The same
    // holds for sig and data below.
    BioPtr certBio(BIO_new_mem_buf(certPem.constData(), int(certPem.size())), &BIO_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr),
                                                     &X509_free);
    if (!cert) {
        return fail(QStringLiteral("a kódaláíró tanúsítvány hibás"));
    }
    // DER is tried first; a signature in PEM form fails here and gets its second chance below.
    BioPtr sigBio(BIO_new_mem_buf(sig.constData(), int(sig.size())), &BIO_free);
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(d2i_CMS_bio(sigBio.get(), nullptr),
                                                                          &CMS_ContentInfo_free);
    if (!cms) {
        // PEM: the same DER under a "-----BEGIN CMS-----" armour.
        BioPtr pemBio(BIO_new_mem_buf(sig.constData(), int(sig.size())), &BIO_free);
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* der = nullptr;
        long len = 0;
        if (PEM_read_bio(pemBio.get(), &name, &header, &der, &len) == 1) {
            // The decoder moves the pointer it is given past what it has read, so it works on a
            // copy; der must keep the start of the block for OPENSSL_free.
            const unsigned char* p = der;
            cms.reset(d2i_CMS_ContentInfo(nullptr, &p, len));
        }
        // Freed whether or not the reading succeeded; the pointers start as null, which
        // OPENSSL_free accepts.
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(der);
    }
    if (!cms) {
        return fail(QStringLiteral("az aláírás hibás"));
    }
    // The signer must be the configured certificate itself: it is the only anchor (trusted
    // as it is, whoever issued it) and the only certificate the signer is looked for among.
    // A certificate that it or its authority issued is not it.
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
    // The stacks do not own their certificates.
    struct StackFree
    {
        // Frees the stack alone. sk_X509_pop_free would release the certificates as well, and cert
        // would then be freed a second time by its own pointer.
        void operator()(STACK_OF(X509) * st) const { sk_X509_free(st); }
    };
    std::unique_ptr<STACK_OF(X509), StackFree> signerCerts(sk_X509_new_null());
    if (!store || !signerCerts || X509_STORE_add_cert(store.get(), cert.get()) != 1
        || sk_X509_push(signerCerts.get(), cert.get()) <= 0) {
        return fail(QStringLiteral("a tanúsítványtár nem készíthető el"));
    }
    // Lets the chain end at the configured certificate although it is not self-signed. Without the
    // flag, a certificate issued by an authority would fail because its root is not in the store.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    // A code-signing certificate is no e-mail certificate: any purpose, but only this anchor.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    BioPtr dataBio(BIO_new_mem_buf(data.constData(), int(data.size())), &BIO_free);
    // The signature does not contain the installer, so its bytes come in through dataBio.
    // CMS_NOINTERN keeps the certificates packed into the signature out of the search for the
    // signer.
    if (CMS_verify(
            cms.get(), signerCerts.get(), store.get(), dataBio.get(), nullptr, CMS_BINARY | CMS_DETACHED | CMS_NOINTERN)
        != 1) {
        return fail(QStringLiteral("az aláírás nem egyezik"));
    }
    // Has a result only after a successful CMS_verify, which is what finds the signers, so this
    // cannot be moved up.
    std::unique_ptr<STACK_OF(X509), StackFree> signers(CMS_get0_signers(cms.get()));
    // Without this test an empty list would skip the loop and count as a match.
    if (!signers || sk_X509_num(signers.get()) < 1) {
        return fail(QStringLiteral("az aláírás nem egyezik"));
    }
    // One foreign signer is enough to fail, even next to a matching one. X509_cmp gives 0 for
    // equal certificates.
    for (int i = 0; i < sk_X509_num(signers.get()); ++i) {
        if (X509_cmp(sk_X509_value(signers.get(), i), cert.get()) != 0) {
            return fail(QStringLiteral("az aláírás nem egyezik"));
        }
    }
    ERR_clear_error();
    return true;
}

// Returns the action the menu can offer, which is the opposite of the present state: a search that
// is on yields FrissitesKi. A setting not yet stored counts as on, as does any value but "0".
QList<VerzioKapcsolo> VerzioMenuKapcsolok()
{
    const bool frissites =
        common::RegBeallitasOlvas(true, Beallitasok, FrissitesekKeresese, QStringLiteral("1")) != u"0";
    const bool uzenetek =
        common::RegBeallitasOlvas(true, Rendszeruzenet, UzenetekEngedelyezese, QStringLiteral("1")) != u"0";
    return {frissites ? VerzioKapcsolo::FrissitesKi : VerzioKapcsolo::FrissitesBe,
            uzenetek ? VerzioKapcsolo::UzenetKi : VerzioKapcsolo::UzenetBe};
}

QString VerzioKapcsoloFelirat(VerzioKapcsolo k)
{
    switch (k) {
    case VerzioKapcsolo::FrissitesBe:
        return QStringLiteral("Frissítések automatikus keresésének bekapcsolása");
    case VerzioKapcsolo::FrissitesKi:
        return QStringLiteral("Frissítések automatikus keresésének kikapcsolása");
    case VerzioKapcsolo::UzenetBe:
        return QStringLiteral("Távoli rendszerüzenetek engedélyezése");
    // Leaves the switch for the return below it, so the function has a result on every path.
    case VerzioKapcsolo::UzenetKi:
        break;
    }
    return QStringLiteral("Távoli rendszerüzenetek letiltása");
}

// The argument is the change to make, not the present state. The setting is written before the
// message appears, and VerzioMenuKapcsolok reads the same keys, so it offers the opposite
// afterwards.
void VerzioKapcsoloValtas(VerzioKapcsolo k)
{
    auto& msg = platform::messages();
    switch (k) {
    case VerzioKapcsolo::FrissitesBe:
        common::RegBeallitasIr(true, Beallitasok, FrissitesekKeresese, QStringLiteral("1"));
        msg.information(QStringLiteral("Frissítések automatikus keresése bekapcsolva!\rA program induláskor "
                                       "ellenőrizni fogja, hogy biztosan a legfrissebb verzióval dolgozik-e."));
        break;
    case VerzioKapcsolo::FrissitesKi:
        common::RegBeallitasIr(true, Beallitasok, FrissitesekKeresese, QStringLiteral("0"));
        msg.information(QStringLiteral("Frissítések automatikus keresése kikapcsolva!\rA program frissen "
                                       "tartásához rendszeresen látogasson el honlapunkra!"));
        break;
    case VerzioKapcsolo::UzenetBe:
        common::RegBeallitasIr(true, Rendszeruzenet, UzenetekEngedelyezese, QStringLiteral("1"));
        msg.information(QStringLiteral(
            "Távoli rendszerüzenetek engedélyezve!\rA program induláskor ellenőrizni fogja, hogy van-e fontos "
            "rendszerüzenet (pl. jogszabályváltozás) az Ön által használt verzióra vonatkozóan."));
        break;
    case VerzioKapcsolo::UzenetKi:
        common::RegBeallitasIr(true, Rendszeruzenet, UzenetekEngedelyezese, QStringLiteral("0"));
        msg.information(QStringLiteral(
            "Távoli rendszerüzenetek letiltva!\rFIGYELEM! A funkció letiltása miatt nem tudjuk majd értesíteni, ha "
            "fontos jogszabályváltozás történne az Ön által használt verzióban!"));
        break;
    }
}

// The way out when the update has to be fetched by hand: the warning to leave the program comes
// before the browser covers it, and if no page can be opened the address is shown instead.
void VerzioLetoltoOldalMegnyitasa(const FrissitesFuttatas& run)
{
    const QString webhely = GyartoWebhely();
    platform::messages().warning(QStringLiteral("A frissítés telepítése előtt feltétlen lépjen ki a programból!"));
    // The host is stored without a scheme; fromUserInput supplies one, without which WebCim would
    // turn the address down.
    const QUrl page = QUrl::fromUserInput(webhely + QStringLiteral("/frissites.php?programid=11"));
    if (!WebCim(page) || !run.megnyitas || !run.megnyitas(page)) {
        platform::messages().warning(
            BongeszoHiba + QStringLiteral("A frissítés letöltéséhez látogasson el honlapunkra:\r") + webhely);
    }
}

// Runs the whole check. Catalogue and installer lie in one temporary folder that disappears with
// the object, except when the installer has been started from it.
void FrissitesKeresese(bool Csendes, bool VerzioKereses, bool RendszeruzenetKereses, const FrissitesFuttatas& run)
{
    const FrissitesBeallitasok b = FrissitesBeallitasokOlvasasa(run.programFolder);
    // Starts as failed, so a missing folder, an address that is not https, a failed download and
    // an unreadable file need no handling of their own; only a processed catalogue can clear it.
    bool sikertelen = true;
    FrissitesDontes d;
    // Downloads go to a folder of this user's alone (0700), never the program folder.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/stelvarodnik-frissites-XXXXXX"));
    // Stricter than WebCim: pages may be opened over http, but the catalogue and the installer are
    // fetched over https only.
    if (folder.isValid() && QUrl(b.frissitesMappa).scheme().toLower() == u"https") {
        const Homokora homokora;
        const QString local = folder.filePath(QStringLiteral("!fajlinfo.txt"));
        if (letoltes(run.programFolder, mappaCim(b.frissitesMappa, QStringLiteral("!fajlinfo.txt")), local)) {
            QFile f(local);
            if (f.open(QIODevice::ReadOnly)) {
                const QString text = FrissitesKatalogusSzoveg(f.readAll());
                f.close();
                QFile::remove(local);
                FrissitesKatalogusKornyezet ctx;
                ctx.programBuild = run.programBuild;
                ctx.Csendes = Csendes;
                ctx.VerzioKereses = VerzioKereses;
                ctx.RendszeruzenetKereses = RendszeruzenetKereses;
                ctx.navBekotve = run.navBekotve;
                ctx.megnyitas = run.megnyitas;
                {
                    // The questions want the arrow.
                    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
                        // Put on top of the hourglass and taken off after the dialogs, which
                        // brings the hourglass back until its block ends.
                        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
                    }
                    d = FrissitesKatalogusFeldolgozas(text, ctx);
                    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
                        QGuiApplication::restoreOverrideCursor();
                    }
                }
                sikertelen = d.sikertelen;
            }
        }
    }
    if (!sikertelen && d.telepites) {
        const Homokora homokora;
        const QString name = FrissitesTelepitoNev(d.ujVerzio, b.telepitoKiterjesztes);
        const QString installer = folder.filePath(name);
        const QString signature = installer + QStringLiteral(".p7s");
        // The order saves work and keeps the rule: the signature is fetched only if the installer
        // arrived, and the verification runs only when both files are there.
        const bool verified =
            letoltes(run.programFolder, mappaCim(b.frissitesMappa, name), installer)
            && letoltes(run.programFolder, mappaCim(b.frissitesMappa, name + QStringLiteral(".p7s")), signature)
            && FrissitesAlairasEllenorzes(installer, signature, b.tanusitvany);
        if (verified) {
            // The file becomes executable only after the verification, and only for its owner.
            QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // The installer outlives this check: the folder stays for it.
            folder.setAutoRemove(false);
            // The program is asked to end only once the installer has started; the return then
            // skips the question about a failure.
            if (run.telepitoInditas && run.telepitoInditas(installer)) {
                if (run.programVege) {
                    run.programVege();
                }
                return;
            }
            // The installer did not start, so the folder is to be removed after all.
            folder.setAutoRemove(true);
        }
        // A failed download, signature or start during the installation ends in the same question
        // as a failed catalogue.
        sikertelen = true;
    }
    // A silent check and one for system messages alone fail without a word; the conditions stand
    // before yesNo so that the question is not even asked then.
    if (sikertelen && !Csendes && VerzioKereses
        && platform::messages().yesNo(
            QStringLiteral("Frissítés"),
            QStringLiteral("Nem sikerült az Interneten keresztül történő kapcsolódás!\r\r"
                           "Kívánja megnyitni a frissítés letöltésére szolgáló weboldalt?"))) {
        VerzioLetoltoOldalMegnyitasa(run);
    }
}

} // namespace core
