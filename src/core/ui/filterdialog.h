#pragma once

#include "common/filters.h"
#include "common/money.h"
#include "editordialog.h"
#include "widgets/dateedit.h"
#include "widgets/forintedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

// The check lists of the filter windows over their TSzuresCsopArray: item i belongs to
// entry i. The array is the accepted state, the list the state being edited.
namespace common {

// The items of the list: one checkable item per entry, named as the entry, ticked as it is.
void CsoportListaMegjelenites(const TSzuresCsopArray& groups, QListWidget* checkList);
// Kijelolt of entry i := item i is ticked.
void CsoportListaOlvas(TSzuresCsopArray& groups, const QListWidget* checkList);
// Item i is ticked exactly when entry i is.
void CsoportListaBeallit(const TSzuresCsopArray& groups, QListWidget* checkList);
// The closing check of every filter window over its text boxes: a text a filter may not take
// (SzuresSzovegHiba) is refused with its message and its box gets the focus, its page shown.
bool SzuresSzovegekEllenorzese(QWidget* window);
// "Mind kijelöl" and "Inverz".
void MindenKijelol(QListWidget* checkList);
void KijelolesFordit(QListWidget* checkList);

} // namespace common

// What the check of a filter says when the window may not close: the warning and the
// control to put the focus on.
struct FilterRefusal
{
    QString warning;
    QWidget* focus = nullptr;
};

// The title a filter's title picker chose: its quick code and its name.
struct PickedTitle
{
    QString gyorskod;
    QString megnevezes;
};
// The title register as a filter's picker, searching by the box that has the focus; nothing
// when nothing was chosen.
using TitlePicker = std::function<std::optional<PickedTitle>(QWidget* parent, bool codeFocus, bool nameFocus)>;

// The two pages of the filters over postings: "Alapadatok" with the partner and the posting
// period, "Kontírozás" with the title.
struct PostingPages
{
    QTabWidget* tabs = nullptr;
    QLineEdit* partnerName = nullptr;
    QComboBox* partnerMode = nullptr;
    int torzsbolMod = 0;
    int* partnerId = nullptr;
    QComboBox* eventMode = nullptr;
    QPushButton* partnerButton = nullptr;
    platform::DateEdit* from = nullptr;
    platform::DateEdit* to = nullptr;
    QToolButton* memoButton = nullptr;
    QToolButton* periodButton = nullptr;
    // Where the focus goes when the first page comes to the front.
    std::function<void()> firstFocus;
    QLineEdit* titleCode = nullptr;
    QComboBox* titleCodeMode = nullptr;
    QLineEdit* titleName = nullptr;
    QComboBox* titleNameMode = nullptr;
    QPushButton* titleButton = nullptr;
    TitlePicker titlePicker;
};

// The pages from a form that names its controls as the filters over postings do.
template <class Form>
PostingPages
postingPages(Form& ui, int torzsbolMod, int& partnerId, std::function<void()> firstFocus, TitlePicker titlePicker)
{
    PostingPages p;
    p.tabs = ui.PageControl1;
    p.partnerName = ui.ugyfelnev;
    p.partnerMode = ui.ugyfelnevszurmod;
    p.torzsbolMod = torzsbolMod;
    p.partnerId = &partnerId;
    p.eventMode = ui.esemenyszurmod;
    p.partnerButton = ui.PartnerKeresesButton;
    p.from = ui.datumtol;
    p.to = ui.datumig;
    p.memoButton = ui.DatumMemoButton;
    p.periodButton = ui.DatumIdoszakButton;
    p.firstFocus = std::move(firstFocus);
    p.titleCode = ui.gyorskod;
    p.titleCodeMode = ui.gyorskodszurmod;
    p.titleName = ui.jogcimneve;
    p.titleNameMode = ui.jogcimneveszurmod;
    p.titleButton = ui.JogcimKeresesButton;
    p.titlePicker = std::move(titlePicker);
    return p;
}

// The base of every filter window, without its criteria type (FilterDialog below): the
// "&Rendben" (F10), "Mégse" (Esc) and "Szűrés KI" (Shift+F4) buttons, the closing rule, the
// period menus and the date memo buttons, and F3 per page for the pickers.
//
// The closing rule, for every way of closing (OK, "Mégse", Esc, the close box): the texts
// a filter may not take are refused, a date being typed is taken, then the check; while
// any refuses, the window stays open.
// Every closing keeps what was typed, chosen and ticked in the boxes, so it takes effect
// at the list's next rebuild; only OK copies the ticks of the check lists into their
// arrays (a cancelled dialog shows the accepted ticks again next time).
class FilterDialogBase : public EditorDialog
{
    Q_OBJECT
public:
    ~FilterDialogBase() override;

    // "Szűrés KI": every criterion back to its default; the check lists follow their arrays.
    void SzuresTorlese();

public Q_SLOTS:
    void reject() override;

protected:
    FilterDialogBase(const QString& formName, QWidget* parent);

    // The form's controls that the criteria are shown in: true while they are being set,
    // so the change handlers (the picked partner's forgetting) hold still.
    bool showing() const { return m_showing; }

    // The period menu "Gyakran használt időszakok" of a date pair, opened at the mouse.
    void addPeriodButton(QToolButton* button, platform::DateEdit* from, platform::DateEdit* to);
    // A memo button: the pair's dates to the session (store), then the information text.
    void addMemoButton(QToolButton* button,
                       platform::DateEdit* from,
                       platform::DateEdit* to,
                       std::function<void(const QDate&, const QDate&)> store,
                       const QString& text);
    // The pages of a filter with pickers: F3 ("ActKereses") runs the picker of the page in
    // front, a change of page runs the page's focus rule.
    struct Page
    {
        std::function<void()> picker;
        std::function<void()> focus;
    };
    void setPages(QTabWidget* tabs, QList<Page> pages);
    // F3 on a partner's page: the partner register as a picker (on the picked partner, else
    // on the typed name); the chosen one goes into the name box with the mode "törzsből:"
    // and its id into partnerId, set last, as the boxes' change handlers forget it.
    void pickPartner(QLineEdit* name, QComboBox* mode, int torzsbolMod, int& partnerId);
    // F3 on a title's page: the title chosen in the picker goes into the boxes, its quick
    // code and its name, both "pontosan:".
    void
    pickTitle(const TitlePicker& picker, QLineEdit* code, QComboBox* codeMode, QLineEdit* name, QComboBox* nameMode);
    // A change of the name, or of any of the modes, forgets the picked partner.
    void forgetPartnerOnChange(QLineEdit* name, const QList<QComboBox*>& modes, std::function<void()> forget);

    // The pages of a filter over postings: F3 and the "Keresés" buttons run the partner's
    // picker on the first page and the title's on the second, Alt+A and Alt+K bring a page
    // to the front, whose focus rule then runs (on the second the quick code or the title's
    // name, by "Jogcímnél gyorskód preferálása"); a change of the partner's name or mode, or
    // of the event's mode, forgets the picked partner; the posting period has its memo and
    // period buttons.
    void setPostingPages(PostingPages pages);
    // On every show, before the criteria: the first page in front, the "Keresés" buttons
    // out of the Enter navigation's way, each usable once its register has plugged in.
    void showPostingPages();

    // Implemented by FilterDialog.
    virtual void showAll() = 0;
    virtual void resetCriteria() = 0;
    virtual bool closing(bool ok) = 0;
    virtual void fillLists(const QSqlDatabase& db) = 0;

    bool Adatmentes() override;
    void FormShow() override;
    // After the boxes show the criteria (a box that shows or hides by another's value).
    virtual void criteriaShown() {}
    // Puts the focus where the window wants it when it is shown.
    virtual void showFocus() {}

    // While the boxes are being set from the criteria.
    class Showing
    {
    public:
        explicit Showing(FilterDialogBase* d)
            : m_d(d)
            , m_was(d->m_showing)
        {
            d->m_showing = true;
        }
        ~Showing() { m_d->m_showing = m_was; }

    private:
        FilterDialogBase* m_d;
        bool m_was;
    };
    // Takes a date still being typed in; false when it is no date (its box says so).
    bool commitTypedDate();

    QAction* ActSzuresKi;

private:
    bool m_showing = false;
    QMenu* m_periodMenu = nullptr;
    platform::DateEdit* m_periodFrom = nullptr;
    platform::DateEdit* m_periodTo = nullptr;
    PostingPages m_postingPages;
};

// The parts of FilterDialog that need no criteria type.
namespace filterdialog {
void wireCheckList(QObject* context, QListWidget* list, QPushButton* all, QPushButton* invert);
void warn(const QString& text);
} // namespace filterdialog

// A filter window over a criteria value: the binding table ties each control to a field,
// so showing, reading and the closing rule are the base's. The value is the opener's (it
// lives as long as the list) or the window's own.
//
//     TPenzforgSzuresForm::TPenzforgSzuresForm(PenzforgKriteriumok& c, QWidget* parent)
//         : FilterDialog(u"PenzforgSzuresForm"_s, c, parent), m_ui(...)
//     {
//         m_ui->setupUi(body());
//         bindDates(m_ui->datumtol, m_ui->datumig, &PenzforgKriteriumok::datumtol, &PenzforgKriteriumok::datumig);
//         bindText(m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, &PenzforgKriteriumok::ugyfelnev, &...::ugyfelnevMod);
//         bindCheckList(m_ui->AfakulcsCLB, &PenzforgKriteriumok::AfakulcsCsop, m_ui->MindBtn, m_ui->InverzBtn);
//         check = [this](PenzforgKriteriumok& k) -> std::optional<FilterRefusal> { ... };
//         lists = [](const QSqlDatabase& db, PenzforgKriteriumok& k) { ... CsoportListaFeltoltes ... };
//     }
template <class C>
class FilterDialog : public FilterDialogBase
{
public:
    // The check of every closing (EllenorzesOk). It may complete the criteria (the boxes
    // show what it changed); a refusal keeps the window open.
    std::function<std::optional<FilterRefusal>(C& criteria)> check;
    // "Szűrés KI" on the value; its own SzuresTorlese unless set.
    std::function<void(C& criteria)> reset;
    // Fills the check lists' arrays still empty, on the first show.
    std::function<void(const QSqlDatabase& db, C& criteria)> lists;

    C& criteria() { return *m_criteria; }
    const C& criteria() const { return *m_criteria; }

    void bindText(QLineEdit* edit, QString C::*field, std::function<QString(const QString&)> clean = {})
    {
        add({[=](const C& c) { edit->setText(c.*field); },
             [=](C& c) { c.*field = clean ? clean(edit->text()) : edit->text(); }});
    }
    // A text with its match mode ("kezdődik:", "pontosan:", ...).
    void bindText(QLineEdit* edit, QComboBox* mode, QString C::*field, int C::*modeField)
    {
        bindChoice(mode, modeField);
        bindText(edit, field);
    }
    void bindDates(platform::DateEdit* from, platform::DateEdit* to, QDate C::*fromField, QDate C::*toField)
    {
        add({[=](const C& c) {
                 from->setDate(c.*fromField);
                 to->setDate(c.*toField);
             },
             [=](C& c) {
                 c.*fromField = from->date();
                 c.*toField = to->date();
             }});
    }
    // Whole forints; 0 shows as an empty box and means no bound.
    void bindAmounts(platform::ForintEdit* from,
                     platform::ForintEdit* to,
                     common::Money C::*fromField,
                     common::Money C::*toField)
    {
        for (platform::ForintEdit* e : {from, to}) {
            e->setDecimals(0);
            e->setZeroShownEmpty(true);
        }
        add({[=](const C& c) {
                 setAmount(from, c.*fromField);
                 setAmount(to, c.*toField);
             },
             [=](C& c) {
                 c.*fromField = common::Money::fromDecimalText(from->decimalText());
                 c.*toField = common::Money::fromDecimalText(to->decimalText());
             }});
    }
    void bindCheck(QCheckBox* box, bool C::*field)
    {
        add({[=](const C& c) { box->setChecked(c.*field); }, [=](C& c) { c.*field = box->isChecked(); }});
    }
    void bindChoice(QComboBox* box, int C::*field)
    {
        add({[=](const C& c) { box->setCurrentIndex(c.*field); }, [=](C& c) { c.*field = box->currentIndex(); }});
    }
    // A check list over its array, with its "Mind kijelöl" and "Inverz" buttons.
    void bindCheckList(QListWidget* list,
                       common::TSzuresCsopArray C::*field,
                       QPushButton* all = nullptr,
                       QPushButton* invert = nullptr)
    {
        filterdialog::wireCheckList(this, list, all, invert);
        Binding b{[=](const C& c) { common::CsoportListaBeallit(c.*field, list); },
                  [=](C& c) { common::CsoportListaOlvas(c.*field, list); }};
        b.ticks = true;
        add(std::move(b));
    }

    // Every box from the value (the check lists from their arrays).
    void showAll() override
    {
        const Showing s(this);
        for (const Binding& b : m_bindings) {
            b.show(*m_criteria);
        }
        criteriaShown();
    }

protected:
    FilterDialog(const QString& formName, C& criteria, QWidget* parent)
        : FilterDialogBase(formName, parent)
        , m_criteria(&criteria)
    {}
    // A filter that keeps its criteria itself.
    FilterDialog(const QString& formName, QWidget* parent)
        : FilterDialogBase(formName, parent)
        , m_own(std::make_unique<C>())
        , m_criteria(m_own.get())
    {}

    void resetCriteria() override
    {
        if (reset) {
            reset(*m_criteria);
        } else {
            m_criteria->SzuresTorlese();
        }
    }

    void fillLists(const QSqlDatabase& db) override
    {
        if (lists) {
            lists(db, *m_criteria);
        }
    }

    bool closing(bool ok) override
    {
        if (!common::SzuresSzovegekEllenorzese(this) || !commitTypedDate()) {
            return false;
        }
        C edited = *m_criteria;
        for (const Binding& b : m_bindings) {
            if (!b.ticks) {
                b.read(edited);
            }
        }
        const std::optional<FilterRefusal> refusal = check ? check(edited) : std::nullopt;
        {
            // What the check completed shows in the boxes, whether or not it refused.
            const Showing s(this);
            for (const Binding& b : m_bindings) {
                if (!b.ticks) {
                    b.show(edited);
                }
            }
        }
        if (refusal) {
            if (refusal->focus) {
                refusal->focus->setFocus();
            }
            filterdialog::warn(refusal->warning);
            return false;
        }
        *m_criteria = std::move(edited); // its arrays are the accepted ones still
        if (ok) {
            for (const Binding& b : m_bindings) {
                if (b.ticks) {
                    b.read(*m_criteria);
                }
            }
        }
        return true;
    }

private:
    struct Binding
    {
        std::function<void(const C&)> show;
        std::function<void(C&)> read;
        bool ticks = false; // a check list: read on OK only
    };
    void add(Binding b) { m_bindings.append(std::move(b)); }
    static void setAmount(platform::ForintEdit* e, common::Money m)
    {
        e->setDecimalText(m.isZero() ? QString() : m.toDecimalText());
    }

    std::unique_ptr<C> m_own;
    C* m_criteria;
    QList<Binding> m_bindings;
};
