#pragma once
// Commands one feature hangs on another's window. Neither feature knows the
// other; the program wires them here at start-up (tests that need a wiring
// call the same function).

// The user list's schema page hands its selection to the backup window; the
// statement lists hand a statement to the SQL window and the index adviser.
void WireFeatureCommands();

// The view window's plan page is the plan frame of the SQL tools.
void RegisterViewPlanPage();
