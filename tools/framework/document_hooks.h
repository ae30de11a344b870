#pragma once
// The document meets the tool framework through its tool hooks (document/neighbours.h): context changes sent by undo,
// redo and layer operations, the binding of the main paint context when a clip becomes current, and the program-wide
// changed-area rectangle, the current shape's name for the names of image changes, the current shape's feedback in
// the current clip's overlay redraw, the exchange of tool states when the current layer's type changes, and a layer's
// image drawn through an out-of-peg placement (tools/framework/out_of_pegs.h) in the composition. The
// framework's answers to them are installed here, with the stencil switch; the other tool hooks keep their defaults
// until the paper and the painted stencil answer them.

// Installs the framework's document tool hooks (null restores the document's defaults).
void InstallDocumentToolHooks();
void RemoveDocumentToolHooks();
