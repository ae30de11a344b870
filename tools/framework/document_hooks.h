#pragma once
// The document meets the tool framework through its tool hooks (document/neighbours.h): context changes sent by undo,
// redo and layer operations, the binding of the main paint context when a clip becomes current, and the program-wide
// changed-area rectangle. The framework's answers to them are installed here; the other tool hooks keep their
// defaults until the shapes, the paper and the stencil answer them.

// Installs the framework's document tool hooks (null restores the document's defaults).
void InstallDocumentToolHooks();
void RemoveDocumentToolHooks();
