/*
 * Connects the Online Invoice client to the program by handing functions to the core and launchers
 * hooks. Lookups and checks run through the one navUnit(), and the windows open through their own
 * launch functions. NavProgressBusy shows a lookup in the shared progress window.
 */
#include "onlineinvoiceui.h"

#include "hooks.h"
#include "launchers.h"
#include "navimport.h"
#include "navonlineszamlabeall.h"
#include "statuswindow.h"
#include "szamlaimportmod.h"
#include "szamlaonlineimport.h"
#include "szamlarogzit.h"

#include <QApplication>

// Qt stacks override cursors, so each begin needs its end, or the hourglass stays.
void NavProgressBusy::begin(const QString& text)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusWindow& w = StatusWindow::progress();
    w.start();
    w.setText(text);
    w.repaint();
    // Lets the window appear before a blocking lookup holds up the event loop.
    QApplication::processEvents();
}

void NavProgressBusy::end()
{
    StatusWindow::progress().finish();
    QApplication::restoreOverrideCursor();
}

void registerOnlineInvoice()
{
    // Static because the unit keeps being handed its address long after this function returned.
    static NavProgressBusy busy;
    core::setAdoszambolCimkitoltes([](QString& result,
                                      QString& adoszam,
                                      QString& nev,
                                      QString& orszag,
                                      QString& irsz,
                                      QString& varos,
                                      QString& cim,
                                      const QString& caption,
                                      bool force) {
        TNavUnit& unit = navUnit();
        unit.setBusyIndicator(&busy);
        unit.AdoszambolCimkitoltes(result, adoszam, nev, orszag, irsz, varos, cim, caption, force);
    });
    core::setValosAdoszamEllenorzes([](const QString& adoszam, bool online, bool silent, bool huLevagas) {
        TNAVAdoszambolCim cim;
        navUnit().ValosAdoszamEllenorzes(adoszam, online, silent, huLevagas, cim);
        return cim.Valos;
    });
    launchers::setNavBekotesBeallitas(&NavBekotesBeallitas);
    launchers::setSzamlaOnlineImport(&SzamlaOnlineImportMeghiv);
    // Each downloaded invoice goes through invoice entry in take-over mode, which takes it
    // over once it is shown.
    launchers::setSzamlaImportRogzit([](const core::LetoltottSzamla& szamla, QWidget*) {
        invoices::setAktualisLetoltottSzamla(szamla);
        // Its destructor runs after invoice entry returned or threw, so the next ordinary entry
        // doesn't find this downloaded invoice still set.
        struct Clear
        {
            ~Clear() { invoices::setAktualisLetoltottSzamla(std::nullopt); }
        } clear;
        return SzamlaRogzitMeghiv(0, 0, szamla.SzamlaTipus, QStringLiteral("SzamlaOnlineImportForm"));
    });
}
