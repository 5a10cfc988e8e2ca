#pragma once
// Gives the view window's plan page its plan frame (called once at start).
void RegisterViewPlanPage();
