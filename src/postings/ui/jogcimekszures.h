#pragma once

#include "editordialog.h"
#include "jogcimlista.h"

#include <memory>

class QListWidget;

namespace Ui {
class TJogcimekSzuresForm;
}

// The title filter: edits the criteria its opener keeps. "&Rendben" takes everything,
// "Mégse" the texts and choices but not the ticks of the check lists.
class TJogcimekSzuresForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TJogcimekSzuresForm(postings::JogcimSzuresFeltetelek& feltetelek, QWidget* parent = nullptr);
    ~TJogcimekSzuresForm() override;

    void SzuresTorlese();
    bool Adatmentes() override;
    void reject() override;

protected:
    void FormShow() override;

private:
    void showCriteria();
    void readTexts();
    static void fill(QListWidget* list, const common::TSzuresCsopArray& groups);
    static void read(QListWidget* list, common::TSzuresCsopArray& groups);

    std::unique_ptr<Ui::TJogcimekSzuresForm> m_ui;
    postings::JogcimSzuresFeltetelek& m_c;
    QAction* SzuresKiAct;
};
