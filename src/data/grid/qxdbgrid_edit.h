#pragma once
// The data grids as targets of the main window's Edit commands.

// Makes the Edit commands act on a focused data grid (and its cell editor).
// Part of the data library's start-up.
void RegisterGridEditTarget();
