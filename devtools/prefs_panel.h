#pragma once
// The inspector's preferences window: the game's preference store as a table of keys and
// values. A value is edited in place and written by Enter, through the game's own store (see
// PrefsTable); a row below adds a key. What a write says (a text that is no number, the store's
// warning when it is not saved) shows above the table, so the rows below it stay where they are.
#include "devtools/inspector.h"

namespace kb::devtools {

InspectorPanel MakePrefsPanel();

}  // namespace kb::devtools
