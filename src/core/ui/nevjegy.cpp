/*
 * Shows the version, the computer and the database server, and lets an administrator change the
 * server's name in place. CsatlakozasInfoClick checks whether a change is possible and swaps the
 * label for an edit field with two buttons. ButtonSaveClick stores the name and ends the program,
 * while ButtonCancelClick just swaps back. The label holds the current name throughout and serves
 * as the reference for what counts as a change.
 */
#include "nevjegy.h"

#include "common/settings.h"
#include "formstyle.h"
#include "keptar.h"
#include "messages/messages.h"
#include "rights.h"
#include "serverchange.h"
#include "session.h"
#include "ui_nevjegy.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

TNevjegyForm::TNevjegyForm(QWidget* parent)
    : BaseDialog(QStringLiteral("NevjegyForm"), Kind::Dialog, parent)
    , m_ui(std::make_unique<Ui::TNevjegyForm>())
{
    m_ui->setupUi(body());
    setWindowTitle(QStringLiteral("Névjegy"));
    setHeaderText(programTitle);
    // A default that can be replaced before the server link is clicked, since the arguments are
    // read at that moment.
    Arguments = QCoreApplication::arguments();
    endProgram = [](int code) { QCoreApplication::exit(code); };
    // The logo of the splash window.
    m_ui->LogoImg->setPixmap(TKepTarForm::instance().pixmap(QStringLiteral("Ikon"), 64));
    m_ui->ButtonSave->setIcon(TKepTarForm::instance().icon(QStringLiteral("Rendben")));
    m_ui->ButtonCancel->setIcon(TKepTarForm::instance().icon(QStringLiteral("Megse")));
    addPanelStretch();
    addPanelButton(m_ui->BezarasAct);

    connect(m_ui->BezarasAct, &QAction::triggered, this, &QDialog::reject);
    connect(m_ui->fcLabelCsatlakozasInfo, &LinkLabel::clicked, this, &TNevjegyForm::CsatlakozasInfoClick);
    connect(m_ui->ButtonSave, &QToolButton::clicked, this, &TNevjegyForm::ButtonSaveClick);
    connect(m_ui->ButtonCancel, &QToolButton::clicked, this, &TNevjegyForm::ButtonCancelClick);
    AdatForrasButtonsRefresh(false);
    setMinimumWidth(420);
}

TNevjegyForm::~TNevjegyForm() = default;

void TNevjegyForm::FormShow()
{
    const Session& s = session();
    m_ui->LabelVerzio->setText(QStringLiteral("Verziószám: ") + s.ProgramVerzio);
    m_ui->LabelComputerName->setText(s.GepNev);
    // A blank instance name gives the machine alone, "SRV"; with an instance "DB" the text is
    // "SRV\DB".
    m_ui->fcLabelCsatlakozasInfo->setText(s.SqlPeldany.trimmed().isEmpty() ? s.SzerverGep
                                                                           : s.SzerverGep + u'\\' + s.SqlPeldany);
    adjustSize();
}

// The label and the editor with its two buttons are never visible together. The contents are not
// touched here, so callers set the texts themselves.
void TNevjegyForm::AdatForrasButtonsRefresh(bool editing)
{
    m_ui->fcLabelCsatlakozasInfo->setVisible(!editing);
    m_ui->EditAdatforras->setVisible(editing);
    m_ui->ButtonSave->setVisible(editing);
    m_ui->ButtonCancel->setVisible(editing);
}

void TNevjegyForm::CsatlakozasInfoClick()
{
    if (!core::isAdministrator(session().FelhasznaloID)) {
        platform::messages().warning(
            QStringLiteral("A kiszolgáló gép megváltoztatása csak Rendszergazda jogosultsággal lehetséges!"));
        return;
    }
    // A source given on the command line rules out editing here, so this ends before the question
    // is asked.
    if (core::commandLineDataSource(Arguments)) {
        platform::messages().warning(
            QStringLiteral("Ezen a számítógépen a csatlakozási adatok ikonos paraméterezésként vannak megadva, így a "
                           "kiszolgáló gép nevét az ikon tulajdonságainál tudja szerkeszteni!"));
        return;
    }
    if (!platform::messages().yesNo(
            QStringLiteral("Figyelem"),
            QStringLiteral("Biztos benne, hogy módosítani kívánja a kiszolgáló gép nevét?\r\n( Helytelen kiszolgáló "
                           "gép megadása esetén a program nem fog elindulni! )"))) {
        return;
    }
    m_ui->EditAdatforras->setText(m_ui->fcLabelCsatlakozasInfo->text());
    // A tenth wider than the label, so a label of 200 pixels gives a field of at least 220. It has
    // to be measured before the label is hidden.
    m_ui->EditAdatforras->setMinimumWidth(qRound(m_ui->fcLabelCsatlakozasInfo->width() * 1.1));
    AdatForrasButtonsRefresh(true);
    m_ui->EditAdatforras->setFocus();
}

void TNevjegyForm::ButtonCancelClick()
{
    AdatForrasButtonsRefresh(false);
}

void TNevjegyForm::ButtonSaveClick()
{
    // Case does not count: "srv1" typed over "SRV1" is no change, so nothing is stored and the
    // program keeps running.
    if (m_ui->EditAdatforras->text().compare(m_ui->fcLabelCsatlakozasInfo->text(), Qt::CaseInsensitive) == 0) {
        AdatForrasButtonsRefresh(false);
        return;
    }
    const QString value = core::AdatforrasNormalizalas(m_ui->EditAdatforras->text());
    // Tested after normalising, so input that reduces to nothing is refused too; the editor stays
    // open for another try.
    if (value.isEmpty()) {
        m_ui->EditAdatforras->setFocus();
        platform::messages().warning(QStringLiteral("Kérem, adja meg a Kiszolgáló gép nevét vagy IP címét!"));
        return;
    }
    // When storing fails, the editor stays open with the typed text and the label still shows the
    // old name.
    if (!common::RegBeallitasIr(false, QString(), QStringLiteral("Adatforrás"), value)) {
        platform::messages().warning(QStringLiteral("A kiszolgáló gép nevének elmentése nem sikerült!\rFuttassa újra a "
                                                    "programot vagy a telepítőt Rendszergazdai jogosultságokkal!"));
        return;
    }
    AdatForrasButtonsRefresh(false);
    m_ui->fcLabelCsatlakozasInfo->setText(value);
    platform::messages().information(
        QStringLiteral("A beállítások életbelépéséhez indítsa újra a programot!\r\nAmennyiben helytelenül adta meg a "
                       "kiszolgáló gép nevét és a program ezt követően nem indul el, úgy futtassa újra a program "
                       "telepítőjét!"));
    // The dialog is closed before the program is told to end. With an empty endProgram the new
    // name simply waits for the next start.
    accept();
    if (endProgram) {
        endProgram(0);
    }
}
