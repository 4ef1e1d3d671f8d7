/*
 * Collects the data for exporting a VAT return, writes the import file and, in ÁNYK mode, can
 * start the program on it. FormShow fills the fields from stored settings, then Adatmentes checks
 * them, stores them and calls the writer for the mode. FeladasMod decides the path taken
 * throughout. In eÁFA mode the program path field is hidden at first and later reused to show the
 * hash of the written file, and done() holds the window open until that field has been visited.
 * The free functions at the end check the right and choose the mode.
 */
#include "abevfeladas.h"

#include "abevfeladasbeall.h"
#include "abevfeladasrules.h"
#include "anykimport.h"
#include "common/dates.h"
#include "common/settings.h"
#include "common/text.h"
#include "dbservices.h"
#include "eafaimport.h"
#include "feladasablak.h"
#include "messages/messages.h"
#include "mezoazon.h"
#include "rights.h"
#include "session.h"
#include "statuswindow.h"
#include "ui_abevfeladas.h"
#include "widgets/desktop.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

namespace {

// These texts are the keys under which values are already stored. Changing one makes the earlier
// setting unreachable. The paths and the run flag go through RegBeallitas, the clerk, telephone
// and town through the company's settings.
const QString szakasz = u"ÁFA bevallás"_s;
const QString anykKulcs = u"ÁNYK program útvonala"_s;
const QString futtatasKulcs = u"ÁNYK futtatása"_s;
const QString ugyintezoKulcs = u"ÁFA bevallás ugyintezo"_s;
const QString telefonKulcs = u"ÁFA bevallás ugyintezo telefon"_s;
const QString helysegKulcs = u"ÁFA bevallás helység"_s;

} // namespace

TAbevFeladasForm::TAbevFeladasForm(const AbevIdoszak& idoszak, const QString& mod, QWidget* parent)
    : EditorDialog(u"AbevFeladasForm"_s, parent, u"&Rendben"_s)
    , FeladasMod(mod)
    , m_ui(std::make_unique<Ui::TAbevFeladasForm>())
    , m_idoszak(idoszak)
{
    m_ui->setupUi(body());
    saveButton()->setObjectName(u"OKBtn"_s);
    ActMentes->setObjectName(u"RendbenAct"_s);
    QAction* beall = addWindowAction(this, u"BeallAct"_s, u"Beállítások"_s, QKeySequence(Qt::ALT | Qt::Key_B));
    insertPanelButton(1, beall);
    connect(beall, &QAction::triggered, this, &TAbevFeladasForm::BeallBtnClick);
    setHelpTopic(FeladasMod == FeladasEafa ? u"abevfeladas-eafa.htm"_s : u"abevfeladas.htm"_s);
    // The help action is created by the base class and looked up by name, so the code carries on
    // without a help button if it is not found.
    if (auto* help = findChild<QAction*>(u"ActSugo"_s)) {
        help->setText(u"Segítség"_s);
        addPanelButton(help)->setObjectName(u"HelpBtn"_s);
    }
    connect(m_ui->TallozBtn, &QPushButton::clicked, this, &TAbevFeladasForm::TallozBtnClick);
    connect(m_ui->Talloz2Btn, &QPushButton::clicked, this, &TAbevFeladasForm::Talloz2BtnClick);
    // Both fields report to eventFilter, which opens the matching browse dialog or, in eÁFA mode,
    // notices that the hash field was entered.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->EditUtvonal), static_cast<QWidget*>(m_ui->EditAnykUtvonal)}) {
        w->installEventFilter(this);
    }
}

TAbevFeladasForm::~TAbevFeladasForm() = default;

QString TAbevFeladasForm::GetImportFileExtension() const
{
    return m_kiterjesztes.toUpper();
}

void TAbevFeladasForm::FormShow()
{
    HashMezoBelepve = false;
    const bool eafa = FeladasMod == FeladasEafa;
    setWindowTitle(eafa ? u"Adatok feladása eÁFA rendszerbe"_s : u"Adatok feladása ÁNYK programba"_s);
    QString cegnev;
    QString ugyintezo;
    QString telefon;
    QString helyseg;
    // The values are read into locals and shown only after the whole read succeeded. If it failed
    // the window closes without being filled.
    const bool olvasott = dbWork([&] {
        cegnev = core::CegAdatOlvas(session().CegID);
        const QSqlDatabase db = database(Database::Company);
        ugyintezo = common::CegBeallitasOlvas(db, ugyintezoKulcs, QString());
        telefon = common::CegBeallitasOlvas(db, telefonKulcs, QString());
        // The company's town is the default until a town has been saved here; BeallitasokMentese
        // then stores the field and that value is used next time.
        helyseg = common::CegBeallitasOlvas(db, helysegKulcs, common::CegBeallitasOlvas(db, u"CEG_VAROS"_s, QString()));
    });
    if (!olvasott) {
        closeAtOnce();
        return;
    }
    // The extension must be known before the name, because AlapFajlnev builds it into the proposed
    // file name.
    m_kiterjesztes = FeladasKiterjesztes(FeladasMod, m_idoszak.ev.toInt());
    m_fajlnev = AlapFajlnev(cegnev, m_idoszak.datumtol, m_idoszak.datumig, m_kiterjesztes);
    // Each mode remembers its own folder, so exporting to one system does not change the folder
    // offered for the other. Without a stored value the program's folder is used.
    m_mappa =
        common::RegBeallitasOlvas(true, szakasz, eafa ? u"Útvonal EAFA"_s : u"Útvonal"_s, session().ProgramUtvonal);
    Utvonalkijelzes(false);
    if (!eafa) {
        m_ui->EditAnykUtvonal->setText(common::RegBeallitasOlvas(true, szakasz, anykKulcs, AnykAlapInditoFajl()));
        m_ui->CBANYKRun->setChecked(common::RegBeallitasOlvas(true, szakasz, futtatasKulcs, u"0"_s) == u"1"_s);
    }
    // In eÁFA mode these four start hidden, but Label7 and EditAnykUtvonal come back in
    // digestMutatasa to show the hash.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->EditAnykUtvonal),
                       static_cast<QWidget*>(m_ui->CBANYKRun),
                       static_cast<QWidget*>(m_ui->Label7),
                       static_cast<QWidget*>(m_ui->Talloz2Btn)}) {
        w->setVisible(!eafa);
    }
    m_ui->EditUgyintezo->setText(ugyintezo);
    m_ui->EditTelefon->setText(telefon);
    m_ui->EditHelyseg->setText(helyseg);
    m_ui->EditKelte->setDate(common::today());
    // The cursor goes to the clerk's name when it still has to be typed; otherwise the button gets
    // the focus and the export can be confirmed at once.
    if (m_ui->EditUgyintezo->text().isEmpty()) {
        m_ui->EditUgyintezo->setFocus();
    } else {
        saveButton()->setFocus();
    }
}

void TAbevFeladasForm::Utvonalkijelzes(bool tallozasUtan)
{
    if (tallozasUtan) {
        return;
    }
    QString mappa = m_mappa;
    // A separator is added only when the folder ends in neither kind: /home/a with x.xml gives
    // /home/a/x.xml, and /home/a/ gives the same.
    if (!mappa.endsWith(u'/') && !mappa.endsWith(u'\\')) {
        mappa += u'/';
    }
    m_ui->EditUtvonal->setText(mappa + m_fajlnev);
}

void TAbevFeladasForm::TallozBtnClick()
{
    const QString ext = m_kiterjesztes;
    // Compared with the extension as FeladasKiterjesztes returned it, not with the upper-cased
    // form from GetImportFileExtension, which would never match "xml".
    const QString szuro = (ext == u"001"_s   ? u"eÁFA ZIP fájlok"_s
                           : ext == u"xml"_s ? u"ÁNYK XML fájlok"_s
                                             : u"ÁNYK import fájlok"_s)
                          + u" (*."_s + ext + u')';
    QString kezdo = m_mappa;
    if (!kezdo.endsWith(u'/')) {
        kezdo += u'/';
    }
    const QString valasztott =
        platform::desktop().saveFileName(this, u"Fájlnév megadása"_s, kezdo + m_fajlnev, szuro, ext);
    // A cancelled dialog leaves the folder, the name and the field as they were.
    if (valasztott.isEmpty()) {
        return;
    }
    m_mappa = common::FajlUtvonal(valasztott);
    // The name is what remains after the folder part, so this relies on FajlUtvonal returning an
    // unaltered beginning of the path. The two members are used again when browsing is repeated.
    m_fajlnev = valasztott.mid(m_mappa.size());
    m_ui->EditUtvonal->setText(valasztott);
}

void TAbevFeladasForm::Talloz2BtnClick()
{
    QString kezdo = common::FajlUtvonal(m_ui->EditAnykUtvonal->text().trimmed());
    // With no path typed, browsing starts in the folder of the default start file. The proposed
    // file name is appended directly, so the folder has to come with its closing separator.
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

void TAbevFeladasForm::BeallBtnClick()
{
    {
        TAbevFeladasBeallForm beall(this);
        beall.exec();
    }
    activateWindow();
    saveButton()->setFocus();
}

bool TAbevFeladasForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool utvonal = watched == m_ui->EditUtvonal;
    const bool anyk = watched == m_ui->EditAnykUtvonal;
    // In eÁFA mode this field holds the hash and not a path, so no browsing starts from it.
    // Receiving the focus while it has content counts as the user having seen the hash, and the
    // event still goes on to the field.
    if (anyk && FeladasMod == FeladasEafa) {
        if (event->type() == QEvent::FocusIn && !m_ui->EditAnykUtvonal->text().trimmed().isEmpty()) {
            HashMezoBelepve = true;
        }
    } else if (utvonal || anyk) {
        const bool dupla = event->type() == QEvent::MouseButtonDblClick;
        const bool billentyu =
            event->type() == QEvent::KeyPress && tallozoBillentyu(static_cast<const QKeyEvent*>(event));
        if (dupla || billentyu) {
            if (utvonal) {
                TallozBtnClick();
            } else {
                Talloz2BtnClick();
            }
            // The event is swallowed, so the double click or key that opened the browse dialog has
            // no further effect in the field.
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

bool TAbevFeladasForm::EllenorzesOk()
{
    // Takes the focus out of the field being edited, so its focus-out handling runs before the
    // values are read. This matters when the save was started from the keyboard.
    saveButton()->setFocus();
    if (!m_ui->EditKelte->commit()) {
        m_ui->EditKelte->setFocus();
        return false;
    }
    for (QLineEdit* e :
         {m_ui->EditUtvonal, m_ui->EditAnykUtvonal, m_ui->EditUgyintezo, m_ui->EditTelefon, m_ui->EditHelyseg}) {
        // The trimmed text is written back into the fields, because saving the settings and
        // writing the file read them again later.
        e->setText(e->text().trimmed());
    }
    FeladasAblakAdatok e;
    e.FeladasMod = FeladasMod;
    e.kiterjesztes = GetImportFileExtension();
    e.utvonal = m_ui->EditUtvonal->text();
    e.anykUtvonal = m_ui->EditAnykUtvonal->text();
    e.anykFuttatas = m_ui->CBANYKRun->isChecked();
    e.gyakorisag = m_idoszak.gyakorisag;
    e.kelte = m_ui->EditKelte->date();
    e.datumig = m_idoszak.datumig;
    if (!dbWork([&] {
            e.mentesCsoport =
                common::CegBeallitasOlvas(database(Database::Company), u"ÁFA bevallás adómentes csoport"_s, u"0"_s);
        })) {
        return false;
    }
    // The namespace is needed: inside this method the plain name would find the member itself and
    // not the rule function, which works on the collected values alone.
    const auto hiba = taxreturns::EllenorzesOk(e);
    if (!hiba) {
        return true;
    }
    platform::messages().warning(hiba->text);
    switch (hiba->field) {
    case FeladasAblakMezo::EditUtvonal:
        m_ui->EditUtvonal->setFocus();
        break;
    case FeladasAblakMezo::EditAnykUtvonal:
        m_ui->EditAnykUtvonal->setFocus();
        break;
    case FeladasAblakMezo::EditKelte:
        m_ui->EditKelte->setFocus();
        break;
    // The error belongs to no single field, so the focus stays on the save button.
    case FeladasAblakMezo::Nincs:
        break;
    }
    return false;
}

void TAbevFeladasForm::BeallitasokMentese()
{
    const bool eafa = FeladasMod == FeladasEafa;
    common::RegBeallitasIr(true, szakasz, eafa ? u"Útvonal EAFA"_s : u"Útvonal"_s, m_mappa);
    // In eÁFA mode the path field may contain a hash from an earlier export, and storing it would
    // overwrite the remembered program path.
    if (!eafa) {
        common::RegBeallitasIr(true, szakasz, anykKulcs, m_ui->EditAnykUtvonal->text());
        common::RegBeallitasIr(true, szakasz, futtatasKulcs, m_ui->CBANYKRun->isChecked() ? u"1"_s : u"0"_s);
    }
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        common::CegBeallitasIr(db, ugyintezoKulcs, m_ui->EditUgyintezo->text());
        common::CegBeallitasIr(db, telefonKulcs, m_ui->EditTelefon->text());
        common::CegBeallitasIr(db, helysegKulcs, m_ui->EditHelyseg->text());
    });
}

bool TAbevFeladasForm::Adatmentes()
{
    if (!EllenorzesOk()) {
        return false;
    }
    // Stored after the checks but before the file is written, so the entries are remembered even
    // when writing fails.
    BeallitasokMentese();
    const QString ext = GetImportFileExtension();
    if (FeladasMod == FeladasEafa) {
        if (!EAFAImportFajlElkeszitese()) {
            return false;
        }
        platform::messages().information(
            u"A feladás fájl létrehozása sikeresen befejeződött!\r\rAz eÁFA weboldalán ("_s + EafaWebhely()
            + u") a bejelentkezést követően a Kimutatások és bevallások, XML Analitika feltöltése menün keresztül "
              "tudja feltölteni a "_s
            + ext + u" kiterjesztésű fájlt!"_s);
        return true;
    }
    if (!ANYKImportFajlElkeszitese()) {
        return false;
    }
    // Without the automatic start the work ends with the written file, and the message tells the
    // user how to import it by hand.
    if (!m_ui->CBANYKRun->isChecked()) {
        platform::messages().information(
            u"A feladás fájl létrehozása sikeresen befejeződött!\rAz ÁNYK program Szerviz\\Egyedi importálás menün "
            "keresztül tudja megnyitni az "_s
            + ext + u" fájlt!"_s);
        return true;
    }
    // The file already exists at this point. The false result reports only that the program did
    // not start, so a new attempt writes the file again.
    if (!AnykInditasa(m_ui->EditAnykUtvonal->text(), m_ui->EditUtvonal->text())) {
        platform::messages().warning(AnykInditasHiba(ext));
        return false;
    }
    return true;
}

// Shared by both writers, which call it inside dbWork because the company name is read there. The
// remaining values come from the fields, already trimmed by EllenorzesOk.
static FeladasAdatok feladasAdatok(const AbevIdoszak& idoszak, const Ui::TAbevFeladasForm& ui)
{
    FeladasAdatok a;
    a.idoszak = idoszak;
    a.cegnev = core::CegAdatOlvas(session().CegID);
    a.ugyintezo = ui.EditUgyintezo->text();
    a.telefon = ui.EditTelefon->text();
    a.helyseg = ui.EditHelyseg->text();
    a.kelte = ui.EditKelte->date();
    return a;
}

bool TAbevFeladasForm::ANYKImportFajlElkeszitese()
{
    FeladasAdatok a;
    if (!dbWork([&] { a = feladasAdatok(m_idoszak, *m_ui); })) {
        return false;
    }
    // The object lives until the function returns, so it covers the whole writing of the file.
    FeladasFolyamatban h(this);
    return taxreturns::ANYKImportFajlElkeszitese(
        database(Database::Company), a, m_ui->EditUtvonal->text(), GetImportFileExtension(), MezoTerkepMappa());
}

bool TAbevFeladasForm::EAFAImportFajlElkeszitese()
{
    // An earlier hash is removed before a new file is written. If this run fails, no outdated hash
    // stays in the field, and done() finds it empty and lets the window close.
    m_ui->EditAnykUtvonal->clear();
    HashMezoBelepve = false;
    FeladasAdatok a;
    if (!dbWork([&] { a = feladasAdatok(m_idoszak, *m_ui); })) {
        return false;
    }
    QString hash;
    {
        FeladasFolyamatban h(this);
        if (!taxreturns::EAFAImportFajlElkeszitese(database(Database::Company), a, m_ui->EditUtvonal->text(), hash)) {
            return false;
        }
    }
    digestMutatasa(hash);
    return true;
}

void TAbevFeladasForm::digestMutatasa(const QString& hash)
{
    m_ui->Label7->setText(u"ÁFA analitika feltöltéshez szükséges HASH kód:"_s);
    m_ui->Label7->setStyleSheet(u"color: red; font-weight: bold;"_s);
    m_ui->Label7->setVisible(true);
    m_ui->EditAnykUtvonal->setText(hash);
    // Shows the beginning of the hash, since setting the text leaves the cursor at its end.
    m_ui->EditAnykUtvonal->setCursorPosition(0);
    m_ui->EditAnykUtvonal->setVisible(true);
    QGuiApplication::clipboard()->setText(hash);
    // Saving is finished, so the cancel button now only closes the window; the warning in done()
    // refers to it by this caption.
    ActMegse->setText(u"Bezárás"_s);
}

void TAbevFeladasForm::done(int result)
{
    // Both accepting and rejecting a dialog end in done(), so this catches either way of closing.
    // With a hash of abc not yet visited, the first attempt warns and returns, and the second one
    // closes. In ÁNYK mode the condition is never met.
    if (FeladasMod == FeladasEafa && !m_ui->EditAnykUtvonal->text().trimmed().isEmpty() && !HashMezoBelepve) {
        platform::messages().warning(
            u"Az ablak bezárása előtt jegyezze fel a HASH kódot, mert erre szükséges lesz, amikor az ÁFA "
            "analitikát feltölti az eÁFA rendszerbe, majd a Bezárás gombra zárja be az ablakot!\r( A HASH kód "
            "automatikusan megtalálható a Vágólapon! )"_s);
        m_ui->EditAnykUtvonal->setFocus();
        // The field has been put before the user's eyes: the next close goes through.
        if (m_ui->EditAnykUtvonal->hasFocus()) {
            HashMezoBelepve = true;
        }
        return;
    }
    EditorDialog::done(result);
}

void AbevFeladasFormMeghivas(QWidget* parent, const AbevIdoszak& idoszak, const QString& FeladasMod, bool vanSor)
{
    // An empty return or a missing right ends the call without a message.
    if (!vanSor || !core::Jogosultsag(u"AFABEVALLAS_FELADAS"_s)) {
        return;
    }
    TAbevFeladasForm f(idoszak, FeladasMod, parent);
    f.exec();
}

QMenu* AbevFeladasBevallasMenu(QWidget* parent, const AbevIdoszak& idoszak, bool vanSor)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"BevallasMenu"_s);
    // The menu deletes itself once it closes, so callers must not keep the pointer and a new one
    // is made for each use.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* anyk = menu->addAction(u"Adatok feladása ÁNYK programba"_s);
    anyk->setObjectName(u"AdatokfeladsaNYKprogramba1"_s);
    QAction* eafa = menu->addAction(u"Adatok feladása eÁFA rendszerbe"_s);
    eafa->setObjectName(u"AdatokfeladsaeFArendszerbe1"_s);
    // The window opens after the menu has gone, not inside its event handling.
    QObject::connect(anyk, &QAction::triggered, parent, [parent, idoszak, vanSor] {
        // The period and the flag are copied into the lambdas, because the references passed in
        // may no longer be valid when the timer fires. With parent as context, the call is dropped
        // if that window is destroyed first.
        QTimer::singleShot(0, parent, [=] { AbevFeladasFormMeghivas(parent, idoszak, FeladasAnyk, vanSor); });
    });
    QObject::connect(eafa, &QAction::triggered, parent, [parent, idoszak, vanSor] {
        QTimer::singleShot(0, parent, [=] { AbevFeladasFormMeghivas(parent, idoszak, FeladasEafa, vanSor); });
    });
    return menu;
}

void AbevFeladasBevallas(QWidget* parent, const QPoint& pos, const AbevIdoszak& idoszak, bool vanSor)
{
    // Any identifier other than 2665A goes straight to the ÁNYK export; only that one brings up
    // the menu with both targets.
    if (common::NyomtatvanyAzonosito(idoszak.ev, u"65A"_s) != u"2665A"_s) {
        AbevFeladasFormMeghivas(parent, idoszak, FeladasAnyk, vanSor);
        return;
    }
    AbevFeladasBevallasMenu(parent, idoszak, vanSor)->popup(pos);
}
