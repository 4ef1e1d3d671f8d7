/*
 * Ties the controls of a filter window to members of the criteria object its caller passes in. The
 * check lists are filled from a database through the lists callback, and a stored setting picks
 * the box that has the focus at opening.
 */
#include "jogcimekszures.h"

#include "common/settings.h"
#include "ui_jogcimekszures.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

TJogcimekSzuresForm::TJogcimekSzuresForm(postings::JogcimSzuresFeltetelek& feltetelek, QWidget* parent)
    : FilterDialog(u"JogcimekSzuresForm"_s, feltetelek, parent)
    , m_ui(std::make_unique<Ui::TJogcimekSzuresForm>())
{
    using C = postings::JogcimSzuresFeltetelek;
    m_ui->setupUi(body());
    setWindowTitle(u"Jogcímek szűrése"_s);
    bindText(m_ui->gyorskod, m_ui->gyorskodszurmod, &C::gyorskod, &C::gyorskodszurmod);
    bindText(m_ui->megnevezes, m_ui->megnevezesszurmod, &C::megnevezes, &C::megnevezesszurmod);
    bindChoice(m_ui->PenzmozgasCombo, &C::penzmozgas);
    bindChoice(m_ui->StatuszCombo, &C::statusz);
    bindCheckList(m_ui->OszlopokCLB, &C::OszlopokCsop, m_ui->OszlopokMindBtn, m_ui->OszlopokInverzBtn);
    bindCheckList(m_ui->AfakulcsCLB, &C::AfakulcsCsop, m_ui->AfakulcsMindBtn, m_ui->AfakulcsInverzBtn);
    // The check lists are read once per criteria value.
    lists = [](const QSqlDatabase& db, C& c) {
        // An empty group counts as not read yet, so groups already in the criteria keep their
        // ticks, and a reading that gave no items is repeated at the next call.
        if (c.OszlopokCsop.isEmpty()) {
            c.OszlopokCsop = postings::JogcimOszlopCsoport(db);
        }
        if (c.AfakulcsCsop.isEmpty()) {
            c.AfakulcsCsop = postings::JogcimAfakulcsCsoport(db);
        }
    };
}

TJogcimekSzuresForm::~TJogcimekSzuresForm() = default;

void TJogcimekSzuresForm::showFocus()
{
    // Any stored value other than "1" sends the focus to the name box.
    const bool gyorskod =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Jogcímnél gyorskód preferálása"_s, u"1"_s) == u"1"_s;
    (gyorskod ? m_ui->gyorskod : m_ui->megnevezes)->setFocus();
}
