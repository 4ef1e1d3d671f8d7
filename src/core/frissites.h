#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace core {

// The program's id in the maker's update catalogue "!fajlinfo.txt".
inline constexpr int FrissitesProgramAzonosito = 11;

// Settings of the installation (machine-wide), with the maker's values as defaults.
struct FrissitesBeallitasok
{
    QString frissitesMappa; // "Frissítési mappa": https only
    QString webhely;        // "Gyártó webhelye"
    QString tanusitvany;    // "Kódaláíró tanúsítvány": the one certificate an installer may be signed under
    QString telepitoKiterjesztes; // "Frissítő telepítő kiterjesztése"
};
FrissitesBeallitasok FrissitesBeallitasokOlvasasa(const QString& programFolder);

// The catalogue's text: UTF-8 when the bytes are valid UTF-8, else Windows-1250.
QString FrissitesKatalogusSzoveg(const QByteArray& bytes);
// "stelvarodnik_frissites_1_2_3_120" + ending.
QString FrissitesTelepitoNev(const QString& version, const QString& ending);

// What walking the catalogue needs besides the settings it reads and the questions it asks
// through the message service.
struct FrissitesKatalogusKornyezet
{
    int programBuild = 0;
    bool Csendes = true;
    bool VerzioKereses = true;
    bool RendszeruzenetKereses = true;
    bool navBekotve = false; // the company's "NAVONLINE-USER" is set
    // Opens a system message's web address; false when the desktop refused it.
    std::function<bool(const QUrl&)> megnyitas;
};

struct FrissitesDontes
{
    bool sikertelen = false; // a line with a broken number: the rest was not read
    bool telepites = false;  // the user chose to install the newest version
    QString ujVerzio;        // the newest version the catalogue names
};

// Reads the catalogue line by line, asking the update question, showing the system
// messages due, and remembering the answers in the user's settings.
FrissitesDontes FrissitesKatalogusFeldolgozas(const QString& catalogue, const FrissitesKatalogusKornyezet& ctx);

// The downloaded installer's detached CMS signature (DER or PEM) checked with the
// configured certificate as the only anchor. why says what failed.
bool FrissitesAlairasEllenorzes(const QString& installer,
                                const QString& signature,
                                const QString& certificate,
                                QString* why = nullptr);

// Only web addresses are handed to the desktop; anything else from the catalogue is shown.
bool WebCim(const QUrl& url);

// The version menu's switches: which two it shows, their captions, and what they write.
enum class VerzioKapcsolo { FrissitesBe, FrissitesKi, UzenetBe, UzenetKi };
QList<VerzioKapcsolo> VerzioMenuKapcsolok();
QString VerzioKapcsoloFelirat(VerzioKapcsolo k);
void VerzioKapcsoloValtas(VerzioKapcsolo k);
inline const QString UjVerzioKereseseFelirat = QStringLiteral("Új verzió keresése az Interneten");

// How the whole check reaches the world: the transfer program through the process
// runner, the desktop for web addresses and the installer, and the program's end.
struct FrissitesFuttatas
{
    QString programFolder;
    int programBuild = 0;
    bool navBekotve = false;
    std::function<bool(const QUrl&)> megnyitas;
    std::function<bool(const QString& installer)> telepitoInditas; // started detached
    std::function<void()> programVege;
};

// Fetches the catalogue with pullvane into a private folder, walks it, and installs a
// verified newer version on request. A failed check is silent with Csendes; otherwise
// it offers the download page.
void FrissitesKeresese(bool Csendes, bool VerzioKereses, bool RendszeruzenetKereses, const FrissitesFuttatas& run);
void VerzioLetoltoOldalMegnyitasa(const FrissitesFuttatas& run);

} // namespace core
