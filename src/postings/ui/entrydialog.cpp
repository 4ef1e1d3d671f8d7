/*
 * Decides after a save whether the window may close or loads the next new document.
 */
#include "entrydialog.h"

using namespace Qt::Literals::StringLiterals;

QString EntryDialog::closeQuestion() const
{
    return m_loaded && ModositandoID == 0 ? u"Biztos benne, hogy nem menti el az adatokat?"_s : QString();
}

void EntryDialog::addLineButtons(const QList<QAction*>& keys)
{
    for (int i = 0; i < keys.size(); ++i) {
        insertPanelButton(i, keys[i]);
    }
}

bool EntryDialog::afterSave(int id)
{
    MentettID = id;
    if (FolyamatosRogzites && ModositandoID == 0) {
        BetoltendoID = 0;
        BizonylatAdatokBetoltese();
        return false;
    }
    // Cleared so that closeQuestion returns an empty text when the window closes after the save.
    m_loaded = false;
    return true;
}
