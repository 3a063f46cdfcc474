#pragma once
// The host's setting for the look of property grids.
//
// Values (the grid's ApplyTheme knows them): 0 the default look, 1 flat, 2 office. The
// setting is, in this order of precedence: the value given to SetPropertyTheme; else the
// environment variable VODIDUVOR_GRID_THEME (a decimal integer); else 0.

namespace Quelmor {

constexpr int kDefaultPropertyTheme = 0;

int GetPropertyTheme();
// Overrides the environment and the default for the rest of the process.
void SetPropertyTheme(int theme);
// Drops the override: the environment or the default apply again.
void ResetPropertyTheme();

}  // namespace Quelmor
