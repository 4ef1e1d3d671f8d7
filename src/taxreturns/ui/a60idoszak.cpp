/*
 * Configures the shared period dialog purely through constructor data: names, captions, help
 * topic, the too-early-period message, the statement kind and a closing flag; it adds no
 * behaviour.
 */
#include "a60idoszak.h"

using namespace Qt::Literals::StringLiterals;

Ta60idoszakForm::Ta60idoszakForm(QWidget* parent)
    : TAbevIdoszakForm({u"A60IdoszakForm"_s,
                        u"A60-as összesítő nyilatkozat"_s,
                        u"Bevallási időszak megadása"_s,
                        u"a60idoszak.htm"_s,
                        u"Erre a bevallásra 2021-nél korábbi időszak nem adható meg!"_s,
                        &taxreturns::A60Fajta(),
                        false},
                       parent)
{}
