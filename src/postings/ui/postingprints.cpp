/*
 * Gives the posting register its two print dialogs in one registration: the first factory builds
 * the cash book from the register's state and rows, the second gathers an input value for the
 * list.
 */
#include "postingprints.h"

#include "konyveleslistanyomt.h"
#include "konyvelesnyilvform.h"
#include "stelvarodniknyomt.h"

void registerPostingPrints()
{
    TKonyvelesnyilvForm::setNyomtatas(
        [](TKonyvelesnyilvForm& r) { return std::make_unique<TStelvarodniknyomtForm>(r.state(), r.rows(), &r); },
        [](TKonyvelesnyilvForm& r) {
            postings::KonyvelesListaBemenet in;
            in.rows = r.rows();
            in.osszegek = r.osszesen();
            in.szurt = r.state().szurt;
            in.szuresLeiras = r.szuresLeiras();
            return std::make_unique<TKonyveleslistanyomtForm>(std::move(in), &r);
        });
}
