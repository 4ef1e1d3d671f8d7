/*
 * Sets up the input boxes and lookups that report filters have in common. The box helpers attach
 * an event filter that judges keys and pasted text before the box sees them; the others fill the
 * event-name lookup and choose the box to offer first, both guided by settings.
 */
#include "kimutatasszures.h"

#include "connections.h"
#include "kimutatas.h"
#include "konyveles.h"
#include "messages/messages.h"
#include "settings/settings.h"
#include "widgets/lookupedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

// Its parent is the box, so it lives as long as the box and callers need not keep the pointer.
// Returning true from eventFilter swallows the key, false lets the box handle it.
class PasteCheck final : public QObject
{
public:
    PasteCheck(QLineEdit* box, bool digitsOnly, std::function<bool(const QString&)> accepts, QString refusal)
        : QObject(box)
        , m_digitsOnly(digitsOnly)
        , m_accepts(std::move(accepts))
        , m_refusal(std::move(refusal))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            const QString pasted = QApplication::clipboard()->text().trimmed();
            if (!m_accepts(pasted)) {
                platform::messages().warning(m_refusal);
                return true;
            }
            return false;
        }
        // Shortcuts such as Ctrl+C must reach the box, so keys with these modifiers skip the digit
        // test.
        if (!m_digitsOnly || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            return false;
        }
        // Only a single printable character other than 0 to 9 is swallowed: "a" is stopped, "5"
        // passes, and Backspace or an arrow passes because it gives no printable text.
        const QString t = key->text();
        return t.size() == 1 && t.at(0).isPrint() && !(t.at(0) >= u'0' && t.at(0) <= u'9');
    }

private:
    bool m_digitsOnly;
    std::function<bool(const QString&)> m_accepts;
    QString m_refusal;
};

} // namespace

void iktatoszamMezo(QLineEdit* box)
{
    box->setMaxLength(12);
    // The check is negated because iktatoszamEllenorzes converts to false for an acceptable
    // number.
    new PasteCheck(
        box, true, [](const QString& t) { return !iktatoszamEllenorzes(t); }, IktatoszamHiba);
}

void osszegMezo(QLineEdit* box)
{
    new PasteCheck(box, false, egeszForint, OsszegHiba);
}

void esemenyLista(platform::LookupEdit* box, QStandardItemModel* names)
{
    QSqlQuery q(dataModule().MainConnection());
    postings::EsemenyListaBetoltes(q, QDate::currentDate());
    // Emptying the model first lets the same one be filled again without doubled names.
    names->clear();
    while (q.next()) {
        names->appendRow(new QStandardItem(q.value(0).toString()));
    }
    box->setLookupModel(names, 0, 0);
    box->setSearchMode(platform::LookupEdit::searchModeFromSetting(
        platform::Settings::read(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s)));
}

QWidget* felajanlottMezo(QWidget* iktatoszam, QWidget* bizonylatszam, QWidget* ugyfelnev, QWidget* dateFrom)
{
    const QString field = platform::Settings::read(true, u"Beállítások"_s, u"Szűrés felajánlás mező"_s, u"DATUM"_s);
    QWidget* target = nullptr;
    if (field == u"IKTATOSZAM"_s) {
        target = iktatoszam;
    } else if (field == u"BIZONYLATSZAM"_s) {
        target = bizonylatszam;
    } else if (field == u"UGYFELNEV"_s) {
        target = ugyfelnev;
    }
    // A setting that matches no branch, such as the default DATUM, leaves target null; a named box
    // that is disabled cannot take the focus either. Both cases end at dateFrom.
    if (!target || !target->isEnabled()) {
        target = dateFrom;
    }
    return target;
}

} // namespace reports
