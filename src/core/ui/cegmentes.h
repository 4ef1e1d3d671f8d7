#pragma once

#include <functional>

class TCegekForm;

// The backup and restore commands of the companies window, registered behind their
// launcher keys. They act on the window's current row and refresh its list.
namespace cegmentes {

void Kivlasztottcgmentse1Click(TCegekForm* form);
void Teljesrendszersszescgmentse1Click(TCegekForm* form);
void Kivlasztottcgvisszatltse1Click(TCegekForm* form);
void Teljesrendszervisszatltse1Click(TCegekForm* form);

// Registers the four commands under launchers::CegMentes and the others, and the
// automatic backup under launchers::Automatamentes.
void registerCommands();

// After a restore that closed the program's connections the program ends; tests put a
// stand-in here. The default quits the application's event loop.
void setProgramVege(std::function<void()> f);

} // namespace cegmentes
