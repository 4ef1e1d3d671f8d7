#include "postingprints.h"

#include "konyveleslistanyomt.h"
#include "konyvelesnyilvform.h"
#include "stelvarodniknyomt.h"

void registerPostingPrints()
{
    TKonyvelesnyilvForm::setNyomtatas(
        [](TKonyvelesnyilvForm& r) {
            TStelvarodniknyomtForm w(r.state(), r.rows(), &r);
            w.exec();
        },
        [](TKonyvelesnyilvForm& r) {
            postings::KonyvelesListaBemenet in;
            in.rows = r.rows();
            in.osszegek = r.osszesen();
            in.szurt = r.state().szurt;
            in.szuresLeiras = r.szuresLeiras();
            TKonyveleslistanyomtForm w(std::move(in), &r);
            w.exec();
        });
}
