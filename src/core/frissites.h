#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// The update check: the maker's catalogue fetched with pullvane, a newer version offered
// and its installer verified and started, and the remote system messages shown.
namespace core {

inline constexpr int FrissitesProgramAzonosito = 11;

struct KatalogusSor
{
    enum class Kind { Verzio, Reszletek, Uzenet };
    Kind kind = Kind::Verzio;
    QString verzio; // Verzio
    QString szoveg; // Reszletek: the notes with their line breaks; Uzenet: the text
    int elsoBuild = 0;
    int utolsoBuild = 0;
    QString feltetelek;
    int szam = 0;
    QString cim;
};

struct FrissitesKatalogus
{
    bool ok = false; // false: a line of no known form, a number that is not one, or no version line
    QList<KatalogusSor> sorok;
};

// UTF-8 when the bytes are valid UTF-8, else Windows-1250.
QString katalogusSzoveg(const QByteArray& bytes);
// The lines of this program, in file order.
FrissitesKatalogus katalogusOlvasas(const QByteArray& bytes);

// Whether a system message is for this build and this company ("NAVBEKOT_1": the online
// invoice login is set, "NAVBEKOT_0": it is not).
bool uzenetErvenyes(const KatalogusSor& uzenet, int build, bool navBekotve);

// The installation's settings: the update folder (https only), the web site, the signing
// certificate and the installer's ending.
QString frissitesiMappa();
QString frissitesLetoltoOldal();
QString frissitesTanusitvany();
QString telepitoNev(const QString& verzio);

// The installer against its detached CMS signature (DER or PEM), with the certificate file
// as the only trusted anchor.
bool alairasEllenorzes(const QString& file, const QString& signatureFile, const QString& certificateFile);

// The outside effects of a check: the download (pullvane), the browser, the installer's
// start and the program's end.
struct FrissitesKornyezet
{
    QString programVerzio;
    QString programUtvonal; // pullvane is "<programUtvonal>/SSL/pullvane"
    bool navBekotve = false;
    std::function<bool(const QUrl&)> openUrl;
    std::function<bool(const QString& installer)> inditas;
    std::function<void()> programVege;
};

// Downloads address into file through pullvane with its bound; false when no file came.
bool pullvaneLetoltes(const QString& programUtvonal, const QString& address, const QString& file);

// FrissitesKeresese. True when the check ran through (whatever it found).
bool FrissitesKeresese(const FrissitesKornyezet& env, bool Csendes, bool VerzioKereses, bool RendszeruzenetKereses);
void VerzioLetoltoOldalMegnyitasa(const FrissitesKornyezet& env);

} // namespace core
