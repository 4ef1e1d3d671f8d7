/*
 * Supplies what the filter windows share: the text check, the check list helpers and the base
 * class for showing, resetting and closing. FormShow fills the lists, shows the criteria and
 * places the focus; OK and cancel both end in closing, which may keep the window open. The pickers
 * write the chosen partner or title into the boxes, and the Showing guard keeps those writes from
 * being taken for the user's changes. Windows over postings get all their wiring from one
 * setPostingPages call and call showPostingPages on each show.
 */
#include "filterdialog.h"

#include "browsemenus.h"
#include "launchers.h"
#include "messages/messages.h"
#include "session.h"
#include "settings/settings.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace common {

bool SzuresSzovegekEllenorzese(QWidget* window)
{
    // In the order of the Tab key, so the first box refused is the first the user meets.
    QList<QLineEdit*> boxes;
    // The focus chain is a ring through the whole top-level window, so the walk stops on returning
    // to the start and boxes outside this window are passed over.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (auto* box = qobject_cast<QLineEdit*>(w); box && window->isAncestorOf(box)) {
            boxes.append(box);
        }
    }
    // Boxes the chain did not reach are still checked, after the others.
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!boxes.contains(box)) {
            boxes.append(box);
        }
    }
    for (QLineEdit* box : boxes) {
        const QString refusal = SzuresSzovegHiba(box->text());
        if (refusal.isEmpty()) {
            continue;
        }
        // Every tab widget above the box is turned to the page holding it, from the inside out, so
        // with nested tabs the box really is in view before it gets the focus.
        for (QWidget* w = box->parentWidget(); w && w != window; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (tabs->widget(i)->isAncestorOf(box)) {
                        tabs->setCurrentIndex(i);
                    }
                }
            }
        }
        platform::messages().warning(refusal);
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}

// Items are added in array order and carry no index of their own; the two functions below match
// item and entry by position alone, so the list must not be sorted.
void CsoportListaMegjelenites(const TSzuresCsopArray& groups, QListWidget* checkList)
{
    checkList->clear();
    for (const TSzuresCsopRecord& g : groups) {
        // Giving the list as parent both appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(g.Nev, checkList);
        item->setData(Qt::UserRole, g.Kod);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(g.Kijelolt ? Qt::Checked : Qt::Unchecked);
    }
}

void CsoportListaOlvas(TSzuresCsopArray& groups, const QListWidget* checkList)
{
    // Stops at the shorter of the two: with 5 entries and 3 items, the last 2 entries keep their
    // state.
    for (int i = 0; i < groups.size() && i < checkList->count(); ++i) {
        groups[i].Kijelolt = checkList->item(i)->checkState() == Qt::Checked;
    }
}

void CsoportListaBeallit(const TSzuresCsopArray& groups, QListWidget* checkList)
{
    // A differing count means the list was not yet built from this array, as on the first show
    // with 0 items and 8 entries, so it is rebuilt. With equal counts only the ticks are set, and
    // captions are not compared.
    if (checkList->count() != groups.size()) {
        CsoportListaMegjelenites(groups, checkList);
        return;
    }
    for (int i = 0; i < groups.size(); ++i) {
        checkList->item(i)->setCheckState(groups[i].Kijelolt ? Qt::Checked : Qt::Unchecked);
    }
}

void MindenKijelol(QListWidget* checkList)
{
    for (int i = 0; i < checkList->count(); ++i) {
        checkList->item(i)->setCheckState(Qt::Checked);
    }
}

void KijelolesFordit(QListWidget* checkList)
{
    for (int i = 0; i < checkList->count(); ++i) {
        QListWidgetItem* item = checkList->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

} // namespace common

namespace filterdialog {

// Either button may be null when the window lacks it. The connections end when context is
// destroyed, but list is captured as a bare pointer and must live as long as the buttons can be
// clicked.
void wireCheckList(QObject* context, QListWidget* list, QPushButton* all, QPushButton* invert)
{
    if (all) {
        QObject::connect(all, &QPushButton::clicked, context, [list] { common::MindenKijelol(list); });
    }
    if (invert) {
        QObject::connect(invert, &QPushButton::clicked, context, [list] { common::KijelolesFordit(list); });
    }
}

void warn(const QString& text)
{
    if (!text.isEmpty()) {
        platform::messages().warning(text);
    }
}

} // namespace filterdialog

FilterDialogBase::FilterDialogBase(const QString& formName, QWidget* parent)
    : EditorDialog(formName, parent, QStringLiteral("&Rendben"))
    , ActSzuresKi(new QAction(QStringLiteral("Szűrés KI"), this))
{
    setHelpTopic(QStringLiteral("altalanos_kezeles.htm#szűrés"));
    ActSzuresKi->setObjectName(QStringLiteral("ActSzuresKi"));
    ActSzuresKi->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    addPanelButton(ActSzuresKi);
    connect(ActSzuresKi, &QAction::triggered, this, &FilterDialogBase::SzuresTorlese);
}

FilterDialogBase::~FilterDialogBase() = default;

// The defaults go straight into the criteria and the window stays open, so cancelling afterwards
// does not bring the old values back.
void FilterDialogBase::SzuresTorlese()
{
    resetCriteria();
    showAll();
}

// Cancelling passes the same checks as OK. The false only says that the ticks are not to be
// accepted; if a check refuses, the base is not called and the window stays.
void FilterDialogBase::reject()
{
    if (closing(false)) {
        EditorDialog::reject();
    }
}

bool FilterDialogBase::Adatmentes()
{
    return closing(true);
}

void FilterDialogBase::FormShow()
{
    // The lists must be filled before showAll, which draws the check lists from the arrays; the
    // focus comes last, when the boxes have their final state.
    dbWork([&] { fillLists(database(Database::Company)); });
    showAll();
    showFocus();
}

// Only the date box with the focus can hold unfinished typing, so the others are not asked to
// commit.
bool FilterDialogBase::commitTypedDate()
{
    for (platform::DateEdit* d : body()->findChildren<platform::DateEdit*>()) {
        if (d->hasFocus() && !d->commit()) {
            return false;
        }
    }
    return true;
}

void FilterDialogBase::addPeriodButton(QToolButton* button, platform::DateEdit* from, platform::DateEdit* to)
{
    // One menu for every pair of the window; the button that opens it names the pair.
    if (!m_periodMenu) {
        m_periodMenu = common::idoszakMenu(this, [this](const QString& item) {
            // The menu is built once, so it reads the pair from the members when an item is chosen
            // instead of capturing the first caller's boxes.
            if (m_periodFrom && m_periodTo) {
                common::IdoszakBeallitas(m_periodFrom, m_periodTo, item);
            }
        });
    }
    // popup returns at once, before anything is chosen, so the pair has to be stored first. With
    // two pairs, clicking the second button redirects the same menu to the second pair.
    connect(button, &QToolButton::clicked, this, [this, from, to] {
        m_periodFrom = from;
        m_periodTo = to;
        m_periodMenu->popup(QCursor::pos());
    });
}

void FilterDialogBase::addMemoButton(QToolButton* button,
                                     platform::DateEdit* from,
                                     platform::DateEdit* to,
                                     std::function<void(const QDate&, const QDate&)> store,
                                     const QString& text)
{
    // The dates are read at the click, so what is stored is what the boxes hold then, not what
    // they held at wiring.
    connect(button, &QToolButton::clicked, this, [from, to, store, text] {
        store(from->date(), to->date());
        platform::messages().information(text);
    });
}

void FilterDialogBase::setPages(QTabWidget* tabs, QList<Page> pages)
{
    auto* kereses = new QAction(QStringLiteral("Keresés"), this);
    kereses->setObjectName(QStringLiteral("ActKereses"));
    kereses->setShortcut(QKeySequence(Qt::Key_F3));
    // The action is added to the window itself, so F3 works without a button or menu showing it.
    addAction(kereses);
    connect(kereses, &QAction::triggered, this, [tabs, pages] {
        // value gives an empty Page for an index outside the list, such as -1 with no tab, and its
        // empty functions are then skipped.
        const Page& p = pages.value(tabs->currentIndex());
        if (p.picker) {
            p.picker();
        }
    });
    connect(tabs, &QTabWidget::currentChanged, this, [pages](int index) {
        const Page& p = pages.value(index);
        if (p.focus) {
            p.focus();
        }
    });
}

void FilterDialogBase::pickPartner(QLineEdit* name, QComboBox* mode, int torzsbolMod, int& partnerId)
{
    const auto& picker = launchers::partnerValaszto();
    if (!picker) {
        return;
    }
    launchers::PartnerValasztoMezok m;
    m.HivoForm = objectName();
    m.KivalasztandoID = partnerId;
    // The typed name is passed as search text only when no partner is picked; with an id, the
    // picker gets the id and an empty name.
    m.KeresettNev = partnerId == 0 ? name->text() : QString();
    const auto chosen = picker(m, this);
    if (!chosen) {
        return;
    }
    {
        // Setting the mode fires currentIndexChanged, whose handler would forget the partner. The
        // guard suppresses that and ends with this block, and the id is stored after it.
        const Showing s(this);
        name->setText(chosen->szlanev);
        mode->setCurrentIndex(torzsbolMod);
    }
    partnerId = chosen->id;
}

void FilterDialogBase::pickTitle(
    const TitlePicker& picker, QLineEdit* code, QComboBox* codeMode, QLineEdit* name, QComboBox* nameMode)
{
    // Which box has the focus is asked before the picker opens, as its window takes the focus
    // away.
    const std::optional<PickedTitle> chosen = picker(this, code->hasFocus(), name->hasFocus());
    if (!chosen) {
        return;
    }
    code->setText(chosen->gyorskod);
    name->setText(chosen->megnevezes);
    // Both texts now come from the register in full, so both modes become exact matching.
    codeMode->setCurrentIndex(common::Pontosan);
    nameMode->setCurrentIndex(common::Pontosan);
}

void FilterDialogBase::forgetPartnerOnChange(QLineEdit* name,
                                             const QList<QComboBox*>& modes,
                                             std::function<void()> forget)
{
    // textEdited comes from typing only, so a name set by code needs no guard here, unlike the
    // modes, whose signal also fires when code changes the index.
    connect(name, &QLineEdit::textEdited, this, [forget] { forget(); });
    for (QComboBox* m : modes) {
        connect(m, &QComboBox::currentIndexChanged, this, [this, forget] {
            if (!showing()) {
                forget();
            }
        });
    }
}

void FilterDialogBase::setPostingPages(PostingPages pages)
{
    m_postingPages = pages;
    // The lambdas keep a copy of pages with its bare pointers, so the controls and the int behind
    // partnerId must outlive these connections.
    auto partner = [this, pages] {
        pickPartner(pages.partnerName, pages.partnerMode, pages.torzsbolMod, *pages.partnerId);
    };
    auto title = [this, pages] {
        pickTitle(pages.titlePicker, pages.titleCode, pages.titleCodeMode, pages.titleName, pages.titleNameMode);
    };
    auto titleFocus = [pages] {
        // Read each time the title page comes to the front, so a changed setting takes effect
        // without reopening the window.
        const bool gyorskod = platform::Settings::read(true,
                                                       QStringLiteral("Beállítások"),
                                                       QStringLiteral("Jogcímnél gyorskód preferálása"),
                                                       QStringLiteral("1"))
                              == QStringLiteral("1");
        (gyorskod ? pages.titleCode : pages.titleName)->setFocus();
    };
    // The order must match the tabs: index 0 is the partner's page, index 1 the title's. The two
    // Alt shortcuts below rely on the same numbers.
    setPages(pages.tabs, {{partner, pages.firstFocus}, {title, titleFocus}});
    QAction* tabAlap = addWindowAction(
        this, QStringLiteral("ActTabAlap"), QStringLiteral("Alapadatok szerint"), QKeySequence(Qt::ALT | Qt::Key_A));
    QAction* tabKontir = addWindowAction(
        this, QStringLiteral("ActTabKontir"), QStringLiteral("Kontírozás szerint"), QKeySequence(Qt::ALT | Qt::Key_K));
    connect(tabAlap, &QAction::triggered, this, [pages] { pages.tabs->setCurrentIndex(0); });
    connect(tabKontir, &QAction::triggered, this, [pages] { pages.tabs->setCurrentIndex(1); });
    int* partnerId = pages.partnerId;
    forgetPartnerOnChange(pages.partnerName, {pages.partnerMode, pages.eventMode}, [partnerId] { *partnerId = 0; });
    connect(pages.partnerButton, &QPushButton::clicked, this, partner);
    connect(pages.titleButton, &QPushButton::clicked, this, title);
    addMemoButton(
        pages.memoButton,
        pages.from,
        pages.to,
        [](const QDate& from, const QDate& to) {
            // Both dates go into the session, not into the settings, so they last only while the
            // program runs.
            session().KonyvelesIdoszakTol = from;
            session().KonyvelesIdoszakIg = to;
        },
        QStringLiteral("A most megadott dátumok kerülnek felajánlásra a program újraindításáig!"));
    addPeriodButton(pages.periodButton, pages.from, pages.to);
}

void FilterDialogBase::showPostingPages()
{
    // If the first page is already in front, no currentChanged is sent and its focus rule does not
    // run; the window's own showFocus then decides.
    m_postingPages.tabs->setCurrentIndex(0);
    for (QPushButton* b : {m_postingPages.partnerButton, m_postingPages.titleButton}) {
        // With Enter navigation on, the buttons refuse the focus, so stepping goes from box to
        // box; they can still be clicked. It is set on each show, as the session's choice may have
        // changed.
        b->setFocusPolicy(session().EnterNavigacio ? Qt::NoFocus : Qt::StrongFocus);
    }
    m_postingPages.partnerButton->setEnabled(bool(launchers::partnerValaszto()));
    m_postingPages.titleButton->setEnabled(bool(launchers::jogcimTallozo()));
}
