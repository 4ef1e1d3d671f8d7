/*
 * Edits one PartnerSzures in a window: the constructor ties the input boxes to fields of the
 * criteria, most text boxes together with a match-mode box, and sets the check that can refuse
 * them. A new criterion needs its field, its widget and one more bind line here. The event filter
 * acts on the two code boxes and hands everything else to FilterDialog.
 */
#include "partnerszures.h"

#include "ui_partnerszures.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

using namespace Qt::Literals::StringLiterals;

TPartnerSzuresForm::TPartnerSzuresForm(invoices::PartnerSzures& szures, QWidget* parent)
    : FilterDialog(u"PartnerSzuresForm"_s, szures, parent)
    , m_ui(std::make_unique<Ui::TPartnerSzuresForm>())
{
    using S = invoices::PartnerSzures;
    m_ui->setupUi(body());
    setWindowTitle(u"Partnernyilvántartás szűrése"_s);
    // The code boxes take digits only, and neither a paste nor a context menu.
    static const QRegularExpression digits(u"[0-9]*"_s);
    for (QLineEdit* e : {m_ui->kodtol, m_ui->kodig}) {
        e->setValidator(new QRegularExpressionValidator(digits, e));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->installEventFilter(this);
    }
    bindText(m_ui->kodtol, &S::kodtol);
    bindText(m_ui->kodig, &S::kodig);
    bindText(m_ui->nev, m_ui->nevszurmod, &S::nev, &S::nevMod);
    bindText(m_ui->orszag, m_ui->orszagszurmod, &S::orszag, &S::orszagMod);
    bindText(m_ui->irsz, m_ui->irszszurmod, &S::irsz, &S::irszMod);
    bindText(m_ui->varos, m_ui->varosszurmod, &S::varos, &S::varosMod);
    bindText(m_ui->cim, m_ui->cimszurmod, &S::cim, &S::cimMod);
    bindText(m_ui->adoszam, m_ui->adoszamszurmod, &S::adoszam, &S::adoszamMod);
    bindText(m_ui->euadoszam, m_ui->euadoszamszurmod, &S::euadoszam, &S::euadoszamMod);
    bindText(m_ui->megjegyzes, m_ui->megjegyzesszurmod, &S::megjegyzes, &S::megjegyzesMod);
    bindChoice(m_ui->StatuszCombo, &S::statusz);
    bindCheck(m_ui->CBVevo, &S::vevo);
    bindCheck(m_ui->CBSzallito, &S::szallito);
    bindCheck(m_ui->CBAltalanos, &S::altalanos);
    // A refusal carries the message and the box it concerns; std::nullopt lets the criteria
    // through. The lambda reads m_ui through this, so it is usable only while the window lives.
    check = [this](S& s) -> std::optional<FilterRefusal> {
        if (!invoices::PartnerSzuresEllenorzesOk(s)) {
            return FilterRefusal{invoices::PartnerTipusHiany, m_ui->CBVevo};
        }
        return std::nullopt;
    };
}

TPartnerSzuresForm::~TPartnerSzuresForm() = default;

void TPartnerSzuresForm::showFocus()
{
    m_ui->nev->setFocus();
}

bool TPartnerSzuresForm::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before KeyPress. Accepting the first keeps a shortcut from taking
    // the key, and swallowing the second keeps it from the box.
    if ((watched == m_ui->kodtol || watched == m_ui->kodig)
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Shift+Insert is tested by itself, as not every platform counts it among its Paste keys.
        if (k->matches(QKeySequence::Paste) || (k->key() == Qt::Key_Insert && k->modifiers() == Qt::ShiftModifier)) {
            event->accept();
            return true;
        }
    }
    return FilterDialog::eventFilter(watched, event);
}
