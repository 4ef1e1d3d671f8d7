/*
 * Turns a choice of year, frequency and period into a date range and hands it on as an
 * AbevIdoszak. FormShow fills the lists from the stored settings and today's date. After that a
 * change in a list leads to CalcTolIgIdoszak, which sets both dates, and on to
 * CalcElozoIdoszakOsszege, which looks up the carried amount for the first day. Where tort()
 * holds, the dates are open for typing and are not calculated. m_init holds back the lookup while
 * the dialog is being filled.
 */
#include "abevidoszak.h"

#include "common/dates.h"
#include "messages/messages.h"
#include "ui_abevidoszak.h"

#include <QApplication>
#include <QGuiApplication>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

// Valtozat keeps only a pointer to the IdoszakFajta, so that object has to outlive the dialog.
TAbevIdoszakForm::TAbevIdoszakForm(QWidget* parent)
    : TAbevIdoszakForm({u"AbevIdoszakForm"_s,
                        u"ÁFA bevallás időszak"_s,
                        u"ÁFA bevallás időszak megadása"_s,
                        u"abevidoszak.htm"_s,
                        QString(),
                        &AbevFajta(),
                        true},
                       parent)
{}

TAbevIdoszakForm::TAbevIdoszakForm(const Valtozat& valtozat, QWidget* parent)
    : EditorDialog(valtozat.formName, parent, u"&Tovább"_s)
    , m_ui(std::make_unique<Ui::TAbevIdoszakForm>())
    , m_valtozat(valtozat)
{
    m_ui->setupUi(body());
    setWindowTitle(m_valtozat.caption);
    setHelpTopic(m_valtozat.helpTopic);
    m_ui->GBIdoszak->setTitle(m_valtozat.groupTitle);
    m_ui->ComboEv->setToolTip(m_valtozat.evHint);
    // The frequencies are filled in before the signals are connected, so no handler runs on a
    // half-built dialog. fajta is dereferenced here and must not be null.
    m_ui->ComboGyakorisag->clear();
    m_ui->ComboGyakorisag->addItems(m_valtozat.fajta->gyakorisagok);
    m_ui->GBSpecialis->setVisible(m_valtozat.specialis);
    if (!m_valtozat.specialis) {
        for (QWidget* w : {static_cast<QWidget*>(m_ui->elozoidoszakrol),
                           static_cast<QWidget*>(m_ui->CBUtbevallas),
                           static_cast<QWidget*>(m_ui->CBEva)}) {
            w->setEnabled(false);
        }
    }
    connect(m_ui->ComboEv, &QComboBox::currentIndexChanged, this, &TAbevIdoszakForm::ComboEvChange);
    connect(m_ui->ComboGyakorisag, &QComboBox::currentIndexChanged, this, &TAbevIdoszakForm::ComboGyakorisagChange);
    connect(m_ui->ComboAfaidoszak, &QComboBox::currentIndexChanged, this, &TAbevIdoszakForm::ComboAfaidoszakChange);
    // Only a changed first day can meet another period's carried amount.
    connect(m_ui->datumtol, &platform::DateEdit::leftChangedOrEmpty, this, [this] {
        if (!m_init) {
            CalcElozoIdoszakOsszege();
        }
    });
}

TAbevIdoszakForm::~TAbevIdoszakForm() = default;

AbevIdoszak TAbevIdoszakForm::idoszak() const
{
    AbevIdoszak p;
    p.ev = m_ui->ComboEv->currentText();
    p.gyakorisag = m_ui->ComboGyakorisag->currentText();
    p.idoszak = m_ui->ComboAfaidoszak->currentText();
    p.datumtol = m_ui->datumtol->date();
    p.datumig = m_ui->datumig->date();
    // No scaling takes place: the field counts in thousands, so 12 shown as "12 ezer Ft" goes on
    // as 12.
    p.elozoidoszakrol = common::Money::fromDecimalText(m_ui->elozoidoszakrol->decimalText());
    p.utbevallas = m_ui->CBUtbevallas->isChecked();
    p.eva = m_ui->CBEva->isChecked();
    return p;
}

void TAbevIdoszakForm::FormShow()
{
    m_init = true;
    m_ui->elozoidoszakrol->setDecimals(0);
    m_ui->elozoidoszakrol->setSuffix(u" ezer Ft"_s);
    m_ui->elozoidoszakrol->setMaxTyped(9);
    m_ui->elozoidoszakrol->setDecimalText(u"0"_s);
    m_ui->CBUtbevallas->setChecked(false);
    m_ui->CBEva->setChecked(false);

    const IdoszakFajta& fajta = *m_valtozat.fajta;
    IdoszakBeallitas b;
    dbWork([&] { b = IdoszakBeallitasOlvasas(database(Database::Company), fajta.elotag, fajta.alapGyakorisag); });
    const AbevIdoszak kezdo = KezdoIdoszak(b, common::today(), fajta);
    // The frequency comes first because the period list is built from it; a period can be selected
    // only after that. The handlers are called outright since setting an index that is already
    // current sends no signal.
    m_ui->ComboGyakorisag->setCurrentIndex(int(fajta.gyakorisagok.indexOf(kezdo.gyakorisag)));
    ComboGyakorisagChange();
    m_ui->ComboEv->clear();
    m_ui->ComboEv->addItems(fajta.evek);
    m_ui->ComboEv->setCurrentIndex(int(fajta.evek.indexOf(kezdo.ev)));
    ComboEvChange();
    m_ui->ComboAfaidoszak->setCurrentIndex(m_ui->ComboAfaidoszak->findText(kezdo.idoszak));
    // These dates stay as set, because the handler below calculates none when tort() holds.
    if (kezdo.tort()) {
        m_ui->datumtol->setDate(kezdo.datumtol);
        m_ui->datumig->setDate(kezdo.datumig);
    }
    ComboAfaidoszakChange();
    // Must be cleared before the call below, which returns at once while it is set. Opening the
    // dialog thus costs one lookup instead of one for each step.
    m_init = false;
    CalcElozoIdoszakOsszege();
    if (kezdo.tort()) {
        m_ui->datumtol->setFocus();
    } else {
        m_ui->ComboAfaidoszak->setFocus();
    }
}

void TAbevIdoszakForm::AfaidoszakFeltolt()
{
    // Clearing and refilling would signal index changes in between. The dates are not worked out
    // here, so the caller runs ComboAfaidoszakChange afterwards.
    const QSignalBlocker block(m_ui->ComboAfaidoszak);
    m_ui->ComboAfaidoszak->clear();
    m_ui->ComboAfaidoszak->addItems(taxreturns::AfaidoszakFeltolt(m_ui->ComboGyakorisag->currentText()));
    m_ui->ComboAfaidoszak->setCurrentIndex(0);
}

void TAbevIdoszakForm::ComboGyakorisagChange()
{
    AfaidoszakFeltolt();
    ComboAfaidoszakChange();
}

void TAbevIdoszakForm::ComboEvChange()
{
    const QString ev = m_ui->ComboEv->currentText();
    m_ui->CBEva->setText(EvaFelirat(ev));
    // A throwaway period with nothing but the year set is enough to ask whether the box is shown.
    AbevIdoszak p;
    p.ev = ev;
    m_ui->CBEva->setVisible(p.evaLathato());
    CalcTolIgIdoszak();
}

void TAbevIdoszakForm::ComboAfaidoszakChange()
{
    CalcTolIgIdoszak();
}

void TAbevIdoszakForm::CalcTolIgIdoszak()
{
    AbevIdoszak p = idoszak();
    m_ui->datumtol->setEnabled(p.tort());
    m_ui->datumig->setEnabled(p.tort());
    // The year index is -1 while its list is empty, and then there is nothing to calculate from.
    // With tort() the last dates remain as a starting point for typing.
    if (p.tort() || m_ui->ComboEv->currentIndex() < 0) {
        return;
    }
    taxreturns::CalcTolIgIdoszak(p);
    m_ui->datumtol->setDate(p.datumtol);
    m_ui->datumig->setDate(p.datumig);
    if (!m_init) {
        CalcElozoIdoszakOsszege();
    }
}

void TAbevIdoszakForm::CalcElozoIdoszakOsszege()
{
    if (m_init || !m_valtozat.specialis) {
        return;
    }
    // The override needs its matching restore below, so no early return may come between them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Remains 0 if the lookup fails. The result replaces whatever stood in the field, including an
    // amount typed by the user.
    int osszeg = 0;
    dbWork([&] { osszeg = taxreturns::CalcElozoIdoszakOsszege(database(Database::Company), m_ui->datumtol->date()); });
    m_ui->elozoidoszakrol->setDecimalText(QString::number(osszeg));
    QApplication::restoreOverrideCursor();
}

void TAbevIdoszakForm::focus(IdoszakMezo mezo)
{
    switch (mezo) {
    case IdoszakMezo::Datumtol:
        m_ui->datumtol->setFocus();
        break;
    case IdoszakMezo::Datumig:
        m_ui->datumig->setFocus();
        break;
    case IdoszakMezo::Elozoidoszakrol:
        m_ui->elozoidoszakrol->setFocus();
        break;
    case IdoszakMezo::CBEva:
        m_ui->CBEva->setFocus();
        break;
    // The focus stays on the save button, where EllenorzesOk has put it.
    case IdoszakMezo::Nincs:
        break;
    }
}

bool TAbevIdoszakForm::EllenorzesOk()
{
    // Typed dates are taken over before idoszak() reads them; a date that is refused ends the
    // saving.
    if (!m_ui->datumtol->commit() || !m_ui->datumig->commit()) {
        return false;
    }
    // Taking the focus away lets the field being edited finish its own handling before the period
    // is read.
    saveButton()->setFocus();
    if (const auto hiba = taxreturns::EllenorzesOk(idoszak())) {
        platform::messages().warning(hiba->text);
        focus(hiba->mezo);
        return false;
    }
    return true;
}

bool TAbevIdoszakForm::Adatmentes()
{
    if (!EllenorzesOk()) {
        return false;
    }
    // A setting that cannot be written says so itself; the period still goes on.
    dbWork([&] { IdoszakBeallitasIras(database(Database::Company), idoszak(), m_valtozat.fajta->elotag); });
    return true;
}
