#include "nevjegy.h"

#include "common/settings.h"
#include "formstyle.h"
#include "keptar.h"
#include "messages/messages.h"
#include "rights.h"
#include "serverchange.h"
#include "session.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TNevjegyForm::TNevjegyForm(QWidget* parent)
    : BaseDialog(QStringLiteral("NevjegyForm"), Kind::Dialog, parent)
{
    setWindowTitle(QStringLiteral("Névjegy"));
    Arguments = QCoreApplication::arguments();
    programVege = [](int code) { QCoreApplication::exit(code); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const WindowHeader header = ablakFejlec(this, layout, QStringLiteral("KALVORINTA Stelvarodnik"));
    AblakFejFelirat = header.caption;

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(20, 14, 20, 10);
    auto* logo = new QLabel(body);
    logo->setPixmap(TKepTarForm::instance().pixmap(QStringLiteral("Ikon"), 64));
    logo->setAlignment(Qt::AlignCenter);
    bodyLayout->addWidget(logo);
    LabelVerzio = new QLabel(body);
    LabelVerzio->setObjectName(QStringLiteral("LabelVerzio"));
    LabelVerzio->setAlignment(Qt::AlignCenter);
    bodyLayout->addWidget(LabelVerzio);
    auto* form = new QFormLayout;
    LabelComputerName = new QLabel(body);
    LabelComputerName->setObjectName(QStringLiteral("LabelComputerName"));
    form->addRow(QStringLiteral("Számítógép neve:"), LabelComputerName);
    auto* connection = new QHBoxLayout;
    fcLabelCsatlakozasInfo = new LinkLabel(QString(), body);
    fcLabelCsatlakozasInfo->setObjectName(QStringLiteral("fcLabelCsatlakozasInfo"));
    EditAdatforras = new QLineEdit(body);
    EditAdatforras->setObjectName(QStringLiteral("EditAdatforras"));
    EditAdatforras->setMaxLength(128);
    ButtonSave = new QToolButton(body);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(QStringLiteral("Mentés"));
    ButtonSave->setIcon(TKepTarForm::instance().icon(QStringLiteral("Rendben")));
    ButtonCancel = new QToolButton(body);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setToolTip(QStringLiteral("Mégse"));
    ButtonCancel->setIcon(TKepTarForm::instance().icon(QStringLiteral("Megse")));
    connection->addWidget(fcLabelCsatlakozasInfo);
    connection->addWidget(EditAdatforras);
    connection->addWidget(ButtonSave);
    connection->addWidget(ButtonCancel);
    connection->addStretch(1);
    form->addRow(QStringLiteral("Csatlakozik ehhez:"), connection);
    bodyLayout->addLayout(form);
    layout->addWidget(body);

    QFrame* panel = gombPanel(this, layout);
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    BezarasBtn = panelGomb(panel, QStringLiteral("Bezárás"), QStringLiteral("[Esc]"));
    BezarasBtn->setObjectName(QStringLiteral("BezarasBtn"));
    buttons->addWidget(BezarasBtn);

    connect(BezarasBtn, &QToolButton::clicked, this, &QDialog::reject);
    connect(fcLabelCsatlakozasInfo, &LinkLabel::clicked, this, &TNevjegyForm::CsatlakozasInfoClick);
    connect(ButtonSave, &QToolButton::clicked, this, &TNevjegyForm::ButtonSaveClick);
    connect(ButtonCancel, &QToolButton::clicked, this, &TNevjegyForm::ButtonCancelClick);
    AdatForrasButtonsRefresh(false);
    setMinimumWidth(420);
}

void TNevjegyForm::FormShow()
{
    const Session& s = session();
    LabelVerzio->setText(QStringLiteral("Verziószám: ") + s.ProgramVerzio);
    LabelComputerName->setText(s.GepNev);
    fcLabelCsatlakozasInfo->setText(s.SqlPeldany.trimmed().isEmpty() ? s.SzerverGep
                                                                     : s.SzerverGep + u'\\' + s.SqlPeldany);
    adjustSize();
}

void TNevjegyForm::AdatForrasButtonsRefresh(bool editing)
{
    fcLabelCsatlakozasInfo->setVisible(!editing);
    EditAdatforras->setVisible(editing);
    ButtonSave->setVisible(editing);
    ButtonCancel->setVisible(editing);
}

void TNevjegyForm::CsatlakozasInfoClick()
{
    if (!core::isAdministrator(session().FelhasznaloID)) {
        platform::messages().warning(
            QStringLiteral("A kiszolgáló gép megváltoztatása csak Rendszergazda jogosultsággal lehetséges!"));
        return;
    }
    if (core::parancssoriAdatforras(Arguments)) {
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
    EditAdatforras->setText(fcLabelCsatlakozasInfo->text());
    EditAdatforras->setMinimumWidth(qRound(fcLabelCsatlakozasInfo->width() * 1.1));
    AdatForrasButtonsRefresh(true);
    EditAdatforras->setFocus();
}

void TNevjegyForm::ButtonCancelClick()
{
    AdatForrasButtonsRefresh(false);
}

void TNevjegyForm::ButtonSaveClick()
{
    if (EditAdatforras->text().compare(fcLabelCsatlakozasInfo->text(), Qt::CaseInsensitive) == 0) {
        AdatForrasButtonsRefresh(false);
        return;
    }
    const QString value = core::AdatforrasNormalizalas(EditAdatforras->text());
    if (value.isEmpty()) {
        EditAdatforras->setFocus();
        platform::messages().warning(QStringLiteral("Kérem, adja meg a Kiszolgáló gép nevét vagy IP címét!"));
        return;
    }
    if (!common::RegBeallitasIr(false, QString(), QStringLiteral("Adatforrás"), value)) {
        platform::messages().warning(QStringLiteral("A kiszolgáló gép nevének elmentése nem sikerült!\rFuttassa újra a "
                                                    "programot vagy a telepítőt Rendszergazdai jogosultságokkal!"));
        return;
    }
    AdatForrasButtonsRefresh(false);
    fcLabelCsatlakozasInfo->setText(value);
    platform::messages().information(
        QStringLiteral("A beállítások életbelépéséhez indítsa újra a programot!\r\nAmennyiben helytelenül adta meg a "
                       "kiszolgáló gép nevét és a program ezt követően nem indul el, úgy futtassa újra a program "
                       "telepítőjét!"));
    accept();
    if (programVege) {
        programVege(0);
    }
}
