#pragma once
// Taking the running interface down: the loops are asked to stop, every window and plug-in is closed, the documents
// are deactivated and deleted, and the global objects of the start-up are freed, the main window last. Each step
// releases only what exists, so it is safe after a failed start as well as at the end of a run.

// Closes everything in a fixed order; may be called more than once.
void ShutdownAll();

// The global images the run made at initialisation, so that `ShutdownAll` can free them. `ShutdownAll` deletes what
// is registered and clears the registrations.
class cRGBABlock;
class cMask16Block;
struct cRunImages {
    cRGBABlock* reference = nullptr;
    cRGBABlock* second = nullptr;
    cMask16Block* mask = nullptr;
};
cRunImages& GetRunImages();
