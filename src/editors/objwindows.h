#pragma once
// Registers the view, sequence and schema windows and their script writers
// with the session dispatch, and the bulk privilege and matrix windows with
// the object list. Called once at start-up.
void RegisterViewSeqSchemaWindows();
