#pragma once
// Flips: named, stored recipes for flipping through the drawings of the current clip the way an animator flips paper
// drawings. The canvas shows frames around the current frame in quick succession and then comes back. A basic flip
// plays once backwards to its left limit, forwards to its right limit and back; a forward/backward flip has two
// actions that step at a rate while their key is held; a manual flip steps as the pointer moves while its key is held.
// Each flip chooses its keys (which frames count as steps) and its limit (where stepping stops), and registers its
// actions under identifiers of its own, so key bindings, custom panels, menus and scripts start it like any action.
// One program-wide list, stored in section "Flips" of the configuration set. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/guid.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;
class cMultiProject;
class cPointerArray;
class cRegisteredAction;
class cWStringList;

enum eFlipKind : int32_t {
    kFlipKindBasic = 1,
    kFlipKindForwardBackward = 2,
    kFlipKindManually = 3,
};

enum eFlipKeys : int32_t {
    kFlipKeysAll = 0,
    kFlipKeysInstances = 1,
    kFlipKeysImageMarks = 2,
    kFlipKeysBookmarks = 3,
};

enum eFlipLimit : int32_t {
    kFlipLimitNone = 0,
    kFlipLimitClip = 1,
    kFlipLimitMarkInOut = 2,
    kFlipLimitLayer = 3,
    kFlipLimitBookmarks = 4,
    kFlipLimitImageMarks = 5,
    kFlipLimitCustom = 100,
};

enum eFlipDirection : int32_t {
    kFlipDirectionHorizontal = 1,
    kFlipDirectionVertical = 2,
};

class cFlip {
public:
    virtual ~cFlip();
    cFlip(const cFlip&) = delete;
    cFlip& operator=(const cFlip&) = delete;

    // The settings under the keys made of the prefix and "_Auid", "_Name" and so on; reading takes the current
    // values as defaults and clamps nothing.
    virtual void ReadSettings(const cConfigFileInterface& config, const cWString& section, const cWString& prefix);
    virtual void WriteSettings(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const;
    virtual void UnregisterActions() = 0;
    virtual void RegisterActions() = 0;
    // Puts the text form of the settings before this call into text, then applies the key/value words from the
    // second word on (the first is the flip's identifier). 0.
    virtual int32_t DescribeAndModify(const cWStringList& arguments, cWString& text);

    // The actions are registered anew, so that their labels carry the new name.
    void SetName(const cWString& name);
    // Only the numbers 1 to 12 are kept.
    void SetKeyImageMarkIds(const std::vector<int32_t>& marks);

    // Stepping around StartFrame on Clip (its current layer); false when nothing is found. On a failed step the out
    // argument receives the given frame.
    bool GetLeftLimit(int32_t& out) const;
    bool GetRightLimit(int32_t& out) const;
    bool NextInstance(int32_t frame, int32_t& out) const;
    bool PreviousInstance(int32_t frame, int32_t& out) const;
    bool NextKey(int32_t frame, int32_t& out) const;
    bool PreviousKey(int32_t frame, int32_t& out) const;
    bool StepForward(int32_t frame, int32_t& out) const;
    bool StepBackward(int32_t frame, int32_t& out) const;
    bool IsOutsideLimits(int32_t frame) const;

    // The three transport steps of every run: the cursor frozen, the transport showing frames and StartFrame set; one
    // frame shown (through its out-of-pegs placement when OutOfPegs is on); the frame made current, the clip redrawn
    // and the cursor free again.
    void BeginRun(int32_t frame);
    void ShowStep(int32_t frame);
    void EndRun(int32_t frame);

    cGUID Auid;
    cWString Name;
    cMultiProject* Clip = nullptr; // not owned; set by every run
    int32_t StartFrame = 0;
    int32_t FlipType = 0;
    int32_t KeysType = kFlipKeysAll;
    int32_t LimitType = kFlipLimitNone;
    bool Loop = false;
    bool OutOfPegs = false;
    int32_t CustomLimitRight = 0;
    int32_t CustomLimitLeft = 0;
    int32_t LimitImageMarkId = 0;
    std::vector<int32_t> KeyImageMarkIds;

protected:
    // How a run of steps ended: at the target or the limits, at the start frame, interrupted by typing, or on a
    // step that failed.
    enum eStepRun { kStepRunEnded, kStepRunAtStart, kStepRunInterrupted, kStepRunFailed };

    explicit cFlip(int32_t kind);
    bool GetLimit(bool right, int32_t& out) const;
    bool FindKey(bool forward, int32_t frame, int32_t& out) const;
    bool StepKey(bool forward, int32_t frame, int32_t& out) const;
    bool StepOnce(bool forward, int32_t frame, int32_t& out) const;
    eStepRun ShowSteps(int32_t& position, bool forward, int32_t target, bool stopAtStart, double rate);
    // An action of this flip made and registered.
    std::unique_ptr<cRegisteredAction> MakeAction(const cGUID& id, const cWString& label, void (*run)(void*));
    // The text form's shared part (no tail).
    cWString DescribeBase() const;
};

class cFlipBasic : public cFlip {
public:
    cFlipBasic();
    ~cFlipBasic() override;
    void ReadSettings(const cConfigFileInterface& config, const cWString& section, const cWString& prefix) override;
    void WriteSettings(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const override;
    void UnregisterActions() override;
    void RegisterActions() override;
    int32_t DescribeAndModify(const cWStringList& arguments, cWString& text) override;

    void Run();
    // False when interrupted by typing.
    bool PlayBackwardTo(int32_t target, bool stopAtStart);
    bool PlayForwardTo(int32_t target, bool stopAtStart);

    std::unique_ptr<cRegisteredAction> Action;
    int32_t Position = 0;
    double FPS = 24.0;
};

class cFlipForwardBackward : public cFlip {
public:
    cFlipForwardBackward();
    ~cFlipForwardBackward() override;
    void ReadSettings(const cConfigFileInterface& config, const cWString& section, const cWString& prefix) override;
    void WriteSettings(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const override;
    void UnregisterActions() override;
    void RegisterActions() override;
    int32_t DescribeAndModify(const cWStringList& arguments, cWString& text) override;

    void RunForward();
    void RunBackward();
    bool ReturnForwardToStart();
    bool ReturnBackwardToStart();

    cGUID ForwardAuid;
    cGUID BackwardAuid;
    std::unique_ptr<cRegisteredAction> ForwardAction;
    std::unique_ptr<cRegisteredAction> BackwardAction;
    int32_t Position = 0;
    double FPS = 24.0;
    bool ComeBackToOrigin = true;

private:
    void RunStepping(bool forward);
};

class cFlipManually : public cFlip {
public:
    cFlipManually();
    ~cFlipManually() override;
    void ReadSettings(const cConfigFileInterface& config, const cWString& section, const cWString& prefix) override;
    void WriteSettings(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const override;
    void UnregisterActions() override;
    void RegisterActions() override;
    int32_t DescribeAndModify(const cWStringList& arguments, cWString& text) override;

    void Run();

    std::unique_ptr<cRegisteredAction> Action;
    int32_t Position = 0;
    double Step = 30.0;
    bool ComeBackToOrigin = true;
    int32_t Direction = kFlipDirectionHorizontal;
};

// The program-wide list: it owns its flips, in the order of creation and loading.
cPointerArray& GetFlipList();
cFlip* GetFlipAt(int32_t index);
int32_t CountFlips();
void AddFlip(cFlip* flip);
// Removes the flip from the list and deletes it (its actions go with it).
void DeleteFlip(cFlip* flip);
// Deletes every flip (the end of the run, and tests).
void ClearFlips();
// A new flip of the kind (1 to 3), its actions registered; null for another kind.
cFlip* MakeFlip(int32_t kind);

// The list in section "Flips": "Count", then each flip's keys behind its index. Loading appends; a count of 0 (or
// none) loads the installed "flips.conf" of the "data" folder instead.
void LoadFlips(const cConfigFileInterface& config);
void SaveFlips(cConfigFileInterface& config);
// The same on the current configuration set's file: start-up and the end of the run.
void LoadFlipsFromConfiguration();
void SaveFlipsToConfiguration();

// The localised texts of the enumerations, and the action labels' prefix.
const cWString& GetFlipKindText(int32_t kind);
const cWString& GetFlipKeysText(int32_t keys);
const cWString& GetFlipLimitText(int32_t limit);
const cWString& GetFlipDirectionText(int32_t direction);
const cWString& GetFlipActionPrefix();

// After a change of the list or of a setting: the flip panel shows it again. The panel installs it; null does nothing.
void SetFlipListChangedHook(void (*hook)());
void NotifyFlipListChanged();
