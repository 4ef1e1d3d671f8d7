/*
 * Asks for the target file and the contact person, writes the A60 import file and, if wanted,
 * starts the ÁNYK program with it. FormShow fills the fields from stored settings; saving then
 * checks the fields, stores the settings, writes the file and ends with the program start or a
 * message. Each step relies on the one before, because the fields themselves carry the values: the
 * file and the settings take the texts that EllenorzesOk has tidied.
 */
#include "a60feladas.h"

#include "abevfeladasrules.h"
#include "common/settings.h"
#include "common/text.h"
#include "dbservices.h"
#include "feladasablak.h"
#include "feladasfajl.h"
#include "messages/messages.h"
#include "session.h"
#include "statuswindow.h"
#include "ui_a60feladas.h"
#include "widgets/desktop.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

namespace {

const QString A60Szakasz = u"A60 bevallás"_s;
const QString AfaSzakasz = u"ÁFA bevallás"_s;
// The program's path and the run flag are stored under AfaSzakasz, not A60Szakasz, so a change
// made here also reaches whatever else reads that section.
const QString AnykKulcs = u"ÁNYK program útvonala"_s;
const QString FuttatasKulcs = u"ÁNYK futtatása"_s;
// The contact's name and phone go into the company's database, so each company keeps its own.
const QString UgyintezoKulcs = u"A60 bevallás ugyintezo"_s;
const QString TelefonKulcs = u"A60 bevallás ugyintezo telefon"_s;

// Either kind of slash at the end is accepted and kept. An empty folder becomes "/".
QString perjellel(QString mappa)
{
    if (!mappa.endsWith(u'/') && !mappa.endsWith(u'\\')) {
        mappa += u'/';
    }
    return mappa;
}

} // namespace

Ta60feladasForm::Ta60feladasForm(Nyilatkozat nyilatkozat, QWidget* parent)
    : EditorDialog(u"A60FeladasForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::Ta60feladasForm>())
    , m_nyilatkozat(std::move(nyilatkozat))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Adatok feladása ÁNYK programba"_s);
    setHelpTopic(u"a60feladas.htm"_s);
    saveButton()->setObjectName(u"OKBtn"_s);
    ActMentes->setObjectName(u"RendbenAct"_s);
    connect(m_ui->TallozBtn, &QPushButton::clicked, this, &Ta60feladasForm::TallozBtnClick);
    connect(m_ui->Talloz2Btn, &QPushButton::clicked, this, &Ta60feladasForm::Talloz2BtnClick);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->EditUtvonal), static_cast<QWidget*>(m_ui->EditAnykUtvonal)}) {
        w->installEventFilter(this);
    }
}

Ta60feladasForm::~Ta60feladasForm() = default;

void Ta60feladasForm::FormShow()
{
    QString ugyintezo;
    QString telefon;
    const bool olvasott = dbWork([&] {
        m_cegnev = core::CegAdatOlvas(session().CegID);
        const QSqlDatabase db = database(Database::Company);
        ugyintezo = common::CegBeallitasOlvas(db, UgyintezoKulcs, QString());
        telefon = common::CegBeallitasOlvas(db, TelefonKulcs, QString());
    });
    // If the company's data cannot be read, the window closes before any field is filled.
    if (!olvasott) {
        closeAtOnce();
        return;
    }
    m_fajlnev = A60AlapFajlnev(m_cegnev, m_nyilatkozat.ablakFelirat);
    m_mappa = common::RegBeallitasOlvas(true, A60Szakasz, u"Útvonal"_s, session().ProgramUtvonal);
    m_ui->EditUtvonal->setText(perjellel(m_mappa) + m_fajlnev);
    m_ui->EditAnykUtvonal->setText(common::RegBeallitasOlvas(true, AfaSzakasz, AnykKulcs, AnykAlapInditoFajl()));
    // Only a stored "1" ticks the box; a missing setting counts as "0".
    m_ui->CBANYKRun->setChecked(common::RegBeallitasOlvas(true, AfaSzakasz, FuttatasKulcs, u"0"_s) == u"1"_s);
    m_ui->EditUgyintezo->setText(ugyintezo);
    m_ui->EditTelefon->setText(telefon);
    // The cursor goes to the contact's name if it is still missing, otherwise to the save button
    // so that Enter is enough.
    if (m_ui->EditUgyintezo->text().isEmpty()) {
        m_ui->EditUgyintezo->setFocus();
    } else {
        saveButton()->setFocus();
    }
}

void Ta60feladasForm::TallozBtnClick()
{
    const QString valasztott = platform::desktop().saveFileName(
        this, u"Fájlnév megadása"_s, perjellel(m_mappa) + m_fajlnev, u"ÁNYK import fájlok (*.xml)"_s, u"xml"_s);
    if (valasztott.isEmpty()) {
        return;
    }
    m_mappa = common::FajlUtvonal(valasztott);
    // The split needs FajlUtvonal to keep the closing separator: "C:/ki/a60.xml" becomes "C:/ki/"
    // and "a60.xml".
    m_fajlnev = valasztott.mid(m_mappa.size());
    m_ui->EditUtvonal->setText(valasztott);
}

void Ta60feladasForm::Talloz2BtnClick()
{
    QString kezdo = common::FajlUtvonal(m_ui->EditAnykUtvonal->text().trimmed());
    // An empty program field starts the search in the folder of the default start file.
    if (kezdo.isEmpty()) {
        kezdo = common::FajlUtvonal(AnykAlapInditoFajl());
    }
    const QString valasztott =
        platform::desktop().openFileName(this,
                                         u"ÁNYK program helyének megadása"_s,
                                         kezdo + u"abevjava_start_import.bat"_s,
                                         u"ÁNYK import indító fájl (abevjava_start_import.bat);;Minden fájl (*)"_s);
    if (!valasztott.isEmpty()) {
        m_ui->EditAnykUtvonal->setText(valasztott);
    }
}

bool Ta60feladasForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool utvonal = watched == m_ui->EditUtvonal;
    if (utvonal || watched == m_ui->EditAnykUtvonal) {
        const bool dupla = event->type() == QEvent::MouseButtonDblClick;
        // The event's type is tested before the cast, since only a key press may be read as a
        // QKeyEvent.
        const bool billentyu =
            event->type() == QEvent::KeyPress && tallozoBillentyu(static_cast<const QKeyEvent*>(event));
        if (dupla || billentyu) {
            if (utvonal) {
                TallozBtnClick();
            } else {
                Talloz2BtnClick();
            }
            // Returning true keeps the event from the field, so the double click selects no word
            // and the key types nothing.
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

bool Ta60feladasForm::EllenorzesOk()
{
    for (QLineEdit* e : {m_ui->EditUtvonal, m_ui->EditAnykUtvonal, m_ui->EditUgyintezo, m_ui->EditTelefon}) {
        // The tidied text is written back to the field, so what is checked, shown, stored and used
        // for the file is the same.
        e->setText(common::SortoresNelkul(e->text()).trimmed());
    }
    const auto hiba =
        A60FeladasEllenorzes(m_ui->EditUtvonal->text(), m_ui->CBANYKRun->isChecked(), m_ui->EditAnykUtvonal->text());
    // Puts the cursor in the path field that failed the check; for any other value of mezo the
    // focus stays where it is.
    return accepted(hiba, [this](A60FeladasMezo mezo) {
        if (mezo == A60FeladasMezo::EditUtvonal) {
            m_ui->EditUtvonal->setFocus();
        } else if (mezo == A60FeladasMezo::EditAnykUtvonal) {
            m_ui->EditAnykUtvonal->setFocus();
        }
    });
}

bool Ta60feladasForm::ImportFajlElkeszitese()
{
    A60FeladasAdatok a;
    a.ev = m_nyilatkozat.ev;
    a.gyakorisag = m_nyilatkozat.gyakorisag;
    a.tol = m_nyilatkozat.IdoszakTol;
    a.ig = m_nyilatkozat.IdoszakIg;
    a.cegnev = m_cegnev;
    a.ugyintezo = m_ui->EditUgyintezo->text();
    a.telefon = m_ui->EditTelefon->text();
    // Starts as false, so database work that breaks off counts as a file not made.
    bool kesz = false;
    FeladasFolyamatban f(this);
    dbWork([&] { kesz = A60ImportFajlElkeszitese(database(Database::Company), a, m_ui->EditUtvonal->text()); });
    return kesz;
}

bool Ta60feladasForm::Adatmentes()
{
    if (!EllenorzesOk()) {
        return false;
    }
    // The settings are stored before the file is written, so the user's entries are kept even when
    // the writing fails.
    common::RegBeallitasIr(true, A60Szakasz, u"Útvonal"_s, m_mappa);
    common::RegBeallitasIr(true, AfaSzakasz, AnykKulcs, m_ui->EditAnykUtvonal->text());
    common::RegBeallitasIr(true, AfaSzakasz, FuttatasKulcs, m_ui->CBANYKRun->isChecked() ? u"1"_s : u"0"_s);
    // The result is not tested: failing to store the contact does not hold up the file, which
    // takes both texts from the fields.
    dbWork([&] {
        common::CegBeallitasokIr(
            database(Database::Company),
            {{UgyintezoKulcs, m_ui->EditUgyintezo->text()}, {TelefonKulcs, m_ui->EditTelefon->text()}});
    });
    if (!ImportFajlElkeszitese()) {
        return false;
    }
    const QString ext = GetImportFileExtension();
    if (!m_ui->CBANYKRun->isChecked()) {
        platform::messages().information(
            u"A feladás fájl létrehozása sikeresen befejeződött!\rAz ÁNYK program Szerviz\\Egyedi importálás menün "
            "keresztül tudja megnyitni az "_s
            + ext + u" fájlt!"_s);
        return true;
    }
    // The import file is already written at this point. A failed start gives a warning and false,
    // and saving again goes through all the steps anew, the writing included.
    if (!AnykInditasa(m_ui->EditAnykUtvonal->text(), m_ui->EditUtvonal->text())) {
        platform::messages().warning(AnykInditasHiba(ext));
        return false;
    }
    return true;
}
