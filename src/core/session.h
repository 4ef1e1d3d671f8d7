#pragma once

#include <QColor>
#include <QDate>
#include <QString>

// The session state that the main window holds for every other window. Start-up fills
// it before any window exists; windows read it and a few write some fields back.
struct Session
{
    QString ProgramUtvonal; // program folder, without a trailing "/"
    QString GepNev;         // computer name, upper case
    QString FelhasznaloNev; // FULLNAME of the logged-in user
    int CegID = 0;
    int FelhasznaloID = 0;
    QString ProgramVerzio; // four dot-separated numbers; the last one is the build
    QString AblakPoziciok;
    QString WindowsTermeknev = QStringLiteral("n/a");
    QString SqlFelhasznalo = QStringLiteral("sa");
    QString SqlJelszo;
    QString Adatforras;
    QString SzerverGep;
    QString SqlPeldany;
    bool ResetMod = false;
    bool EnterNavigacio = true;
    QChar SqlTizedesJel = u'.';

    QColor AblakSzin;
    QColor FejlecSzin;
    QColor FejlecCsikSzin;
    QColor GombSzin;
    QColor GombPanelSzin;
    QColor FeliratSzin;
    QColor LinkSzin;
    QColor FigyelemHatterSzin;
    QColor FigyelemKeretSzin;
    QColor FigyelmeztetoSzin;
    QColor RejtettSorSzin;
    QColor SzamlaNormalSzin;
    QColor SzamlaKintlevosegSzin;
    QColor SzamlaLejartKintlevosegSzin;
    QColor SzamlaKesedelmesFizetoSzin;
    QColor NegativEgyenlegSzin;
    QColor BevetelOszlopSzin;
    QColor KiadasOszlopSzin;
    QColor AktualisSorSzin;
    QColor ListaNyomtatasSzin;

    int RacsBetumeret = 8;

    QDate UtolsoKonyvelesDatum;
    QDate UtolsoKimenoSzamlaKelt;
    QDate UtolsoBejovoSzamlaKelt;
    QDate SzamlaIdoszakTol;
    QDate SzamlaIdoszakIg;
    QDate KonyvelesIdoszakTol;
    QDate KonyvelesIdoszakIg;

    // Where the data source's server is reached: a socket folder for the local instance,
    // else the host name; and its port.
    QString SzerverCim;
    int SzerverPort = 5432;
    bool HelyiSzerver = false; // the data source names this computer
    bool HelyiPeldany = false; // ... and the program's own local instance on it
    // The root certificate a server reached over TCP must prove itself with (machine
    // setting "Kiszolgáló gyökértanúsítvány"); empty when none is configured.
    QString SqlGyokerTanusitvany;

    // The build: the last number of ProgramVerzio, 0 when there is none.
    int buildNumber() const;
};

// The session of the running program (owned by the main window's owner, the program
// body); tests install one of their own.
Session& session();
void setSession(Session* s);
