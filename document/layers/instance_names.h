#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cConfigFileInterface;
class cLayer;

// Names of the instances (exposures) of a layer. An instance start is a frame of the layer that does not repeat the
// frame before; its name is the name of the image entry there (the cell name on an XSheet layer). Every name change
// goes through the layer model's undoable setter, so each one can be undone on its own; the operations that change
// several names group them into one undo step. A locked layer is refused without recording anything.
//
// Results: 0 when done, else a four-character code: 'lock' locked layer, 'canc' requester cancelled, 'rnge' frame
// outside the layer, 'same' name unchanged, 'null' no layer.

// The smart rename's options (the "InstanceRenameOptions" section of the configuration: keys "prefix", "suffix",
// "process"). An instance is renamed when the process bit for the kind of its current name is set.
struct cInstanceRenameOptions {
    static constexpr uint32_t kProcessEmpty = 1;   // instances without a name
    static constexpr uint32_t kProcessNumeric = 2; // names of decimal digits only
    static constexpr uint32_t kProcessOther = 4;   // any other name

    cWString mPrefix;
    cWString mSuffix;
    uint32_t mProcess = kProcessEmpty | kProcessNumeric | kProcessOther;

    // Reads the options from the section (missing keys keep the defaults); writes them back.
    void Load(const cConfigFileInterface& file);
    void Save(cConfigFileInterface& file) const;
    // Whether an instance currently named `name` is to be renamed.
    bool IsEligible(const cWString& name) const;
};

// The options of the layer's instance-renaming requester, one record for the whole run: it starts with the defaults,
// is filled from the configuration at start-up, and the requester starts from a copy of it and stores the options
// confirmed. (cv_instancename's smart mode builds a record of its own.)
cInstanceRenameOptions* GetInstanceRenameOptions();
void SetInstanceRenameOptions(const cInstanceRenameOptions& options);
// From the configuration file of the seams ("InstanceRenameOptions"; missing keys keep the values held).
void LoadInstanceRenameOptions();

// Each instance start in frame order gets base + " %d" with a counter from 1. One undo step.
int32_t NameAllInstances(cLayer* layer, const cWString& base);
// Asks for a base name (default: the name of the instance at the frame when the frame lies in the layer), then as
// NameAllInstances.
int32_t RenameAllInstances(cLayer* layer, int32_t frame);
// Asks for a new name of the instance that contains the frame and sets it when it differs (its own undo record).
int32_t RenameInstance(cLayer* layer, int32_t frame);
// Every instance start gets the empty name. One undo step.
int32_t ResetInstanceNames(cLayer* layer);
// Shows the options requester; on OK stores the options and runs SmartRenameInstances with them.
int32_t SmartRenameInstancesAsk(cLayer* layer);
// Numbers the distinct drawings among the eligible instance starts (prefix + number + suffix); a drawing identical
// to an earlier eligible one takes that one's number. One undo step.
int32_t SmartRenameInstances(cLayer* layer, const cInstanceRenameOptions& options);

// Calls into subsystems that the layer library does not link; null members keep the behaviour written beside them.
struct cInstanceNameSeams {
    // The animation panels' options requester: shows the options and answers true on OK with the options as the
    // user left them (default: cancelled).
    bool (*askRenameOptions)(cInstanceRenameOptions& options) = nullptr;
    // The program's configuration file that keeps the options (default: none, the options are not kept).
    cConfigFileInterface* (*configuration)() = nullptr;
};
void SetInstanceNameSeams(const cInstanceNameSeams& seams);
