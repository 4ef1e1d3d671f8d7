/*
 * Fills the set of callbacks through which start-up reaches the windows. The dialogs live on the
 * stack of their callback and are gone when it returns, while the main window is captured as a
 * bare pointer, so it has to outlive the hooks.
 */
#include "startupwindows.h"

#include "bejelentkezes.h"
#include "cegekmod.h"
#include "common/colorscheme.h"
#include "frissitesablak.h"
#include "mainform.h"
#include "session.h"

core::StartupHooks startupWindows(TMainForm* mainForm)
{
    core::StartupHooks hooks;
    hooks.loadPicturesAndColours = [mainForm](Session& s) {
        common::SzinekBetoltese(s);
        mainForm->SzinekBeallitasa();
    };
    hooks.loginDialog = [](Session&) {
        TBejelentkezesForm dialog;
        // One dialog class serves both the login and the company choice; this string, set before
        // exec(), picks the mode.
        dialog.BelepesMod = QStringLiteral("FELHASZNALOK");
        return dialog.exec() == QDialog::Accepted;
    };
    hooks.companyDialog = [](Session&) {
        TBejelentkezesForm dialog;
        dialog.BelepesMod = QStringLiteral("CEGEK");
        return dialog.exec() == QDialog::Accepted;
    };
    hooks.firstCompanyEditor = [](Session&) {
        TCegekModForm editor;
        editor.ModositandoID = 0;
        // A cancelled editor gives 0, so the caller can tell it from a saved company.
        return editor.exec() == QDialog::Accepted ? editor.MentettID : 0;
    };
    hooks.companyEntry = [mainForm](Session&) { return mainForm->Cegbelepes(); };
    hooks.links = [mainForm](bool adminLinks, bool companyChoiceLink) {
        mainForm->setLinks(adminLinks, companyChoiceLink);
    };
    hooks.updateCheck = [](Session&, bool automatic, bool systemMessages) {
        core::FrissitesKeresese(true, automatic, systemMessages, frissitesFuttatas());
    };
    return hooks;
}
