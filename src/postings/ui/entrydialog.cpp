#include "entrydialog.h"

#include "messages/messages.h"

using namespace Qt::Literals::StringLiterals;

void EntryDialog::reject()
{
    if (m_loaded && ModositandoID == 0
        && !platform::messages().yesNo(u"Kérdés"_s, u"Biztos benne, hogy nem menti el az adatokat?"_s)) {
        return;
    }
    m_loaded = false;
    EditorDialog::reject();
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
    m_loaded = false;
    return true;
}
