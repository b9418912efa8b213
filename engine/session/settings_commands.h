#pragma once
// The colonist card's settings as commands: loadout, stance, duty, night shift, a work priority and the
// name, each by colonist id. Every one answers "ok": whether it applied (the page then saves the game).
// An unknown id, a value outside its list or an unknown work type answers false and changes nothing; a
// priority outside 0 to 3 is stored as 2.

#include <functional>

#include "engine/colonists/settings.h"
#include "engine/session/command_table.h"

namespace kelmarn {

// onRenamed: a name changed, so the page re-reads the colonists' labels.
void addSettingsCommands(CommandTable& table, ColonistSettings& settings, std::function<void()> onRenamed);

}  // namespace kelmarn
