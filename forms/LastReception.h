#pragma once
// The reception the planner worked on last: every editing form proposes it
// when it opens and after an update, so the number is typed once a day. It is
// kept in memory and in a small file of the data folder (so it survives a
// restart and every data folder has its own).
namespace lastreception {

// The number last loaded or saved, when that reception still exists; 0 else.
int proposed();
// Notes n (1..99999999) as the reception worked on.
void remember(int n);

} // namespace lastreception
