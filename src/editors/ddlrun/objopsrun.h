#pragma once
// Lets the object list's operations (paste, index rebuild) run their
// scripts through the DDL preview and the script window, and print
// through the print dialog.
void InstallObjectOpsRunner();
