#pragma once

#include "editordialog.h"

// The frame of posting entry and invoice entry over the editor: a document loaded into the
// window's buffer, the closing question while a new one is open, and continuous entry,
// where a save starts the next new document in the same window.
class EntryDialog : public EditorDialog
{
    Q_OBJECT
public:
    // Set by the opener: the document whose data are loaded (ModositandoID when changing,
    // else the one to copy), and entry one document after the other.
    int BetoltendoID = 0;
    bool FolyamatosRogzites = false;

    virtual void BizonylatAdatokBetoltese() = 0;

protected:
    using EditorDialog::EditorDialog;

    // Esc or "Mégse" on a new document asks first.
    QString closeQuestion() const override;

    // The document id was saved: in continuous entry of new documents the next one is
    // loaded and the window stays (false), otherwise it may close (true).
    bool afterSave(int id);
    // The line keys' buttons stand at the left end of the panel, before the save.
    void addLineButtons(const QList<QAction*>& keys);

    bool m_loaded = false; // a document is loaded and the closing question applies
};
