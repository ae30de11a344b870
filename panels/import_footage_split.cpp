/*
 * Builds a new document from a folder of numbered files, dividing them into clips and shots by the
 * digit runs in their names. Runs are counted from the end of the name, so run 0 is the last
 * number, run 1 the one before it, and so on. A split import filters the folder for names with the
 * reference file's pattern, groups them by these runs, creates the document and fills one clip
 * after another. The name functions come first and hold no state; cSplitImport carries what one
 * import shares between its steps.
 */
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/user_interaction.h"
#include "gui/progress.h"
#include "panels/import_footage.h"

namespace {

bool IsNameDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Text of name[start, end).
cWString NamePiece(const cWString& name, int32_t start, int32_t end) {
    return cWString(name.Text() + start, end - start);
}

// The length test has to come first, since NamePiece reads from the text without checking bounds.
bool BeginsWithNoCase(const cWString& name, const cWString& prefix) {
    if (name.Length() < prefix.Length())
        return false;
    return NamePiece(name, 0, prefix.Length()).EqualsNoCase(prefix);
}

} // namespace

// Cuts the name into alternating digit and other pieces, listed from the end; positions holds the
// indices of the digit pieces. "sc02_sh010.png" gives ".png", "010", "_sh", "02", "sc" with
// positions 1 and 3. With maxRuns 1 it gives ".png", "010", "sc02_sh" with position 1: once the
// limit is reached, the remaining front is kept as one piece, digits included.
void SplitNumberedName(const cWString& name, int32_t maxRuns, cWStringList& parts, std::vector<int32_t>& positions) {
    parts.Clear();
    positions.clear();
    int32_t end = name.Length();
    int32_t runs = 0;
    while (end > 0 && runs < maxRuns) {
        const bool digits = IsNameDigit(name[end - 1]);
        int32_t start = end;
        while (start > 0 && IsNameDigit(name[start - 1]) == digits)
            --start;
        if (digits) {
            positions.push_back(parts.Count());
            ++runs;
        }
        parts.AppendDoubling(NamePiece(name, start, end));
        end = start;
    }
    if (end > 0)
        parts.AppendDoubling(NamePiece(name, 0, end));
}

// The text before digit run k. For "sc02_sh010.png", k = 0 gives "sc02_sh" and k = 1 gives "sc". A
// name without such a run is returned whole, so as a prefix it matches little more than itself.
cWString GetNumberedNamePrefix(const cWString& name, int32_t k) {
    cWStringList parts;
    std::vector<int32_t> positions;
    SplitNumberedName(name, 1000, parts, positions);
    if (k < 0 || k >= static_cast<int32_t>(positions.size()))
        return name;
    // The parts after the run's index come before it in the name; they are listed from the end of the name.
    cWString prefix;
    for (int32_t i = parts.Count() - 1; i > positions[size_t(k)]; --i)
        prefix += parts[i];
    return prefix;
}

cWStringList FilterNamesByPrefix(const cWString& prefix, const cWStringList& names) {
    cWStringList result;
    for (int32_t i = 0; i < names.Count(); ++i)
        if (BeginsWithNoCase(names[i], prefix))
            result.AppendDoubling(names[i]);
    return result;
}

// Keeps the names that have the same layout and equal text between the numbers; the numbers may
// differ in value and length. With maxRuns 2, "a01_002.png" matches "a7_13.png". With maxRuns 1 it
// does not, because "a01_" is then a fixed piece.
cWStringList FilterNamesByPattern(const cWStringList& parts, const std::vector<int32_t>& positions,
                                  const cWStringList& names, int32_t maxRuns) {
    cWStringList result;
    cWStringList otherParts;
    std::vector<int32_t> otherPositions;
    for (int32_t i = 0; i < names.Count(); ++i) {
        SplitNumberedName(names[i], maxRuns, otherParts, otherPositions);
        // Equal counts make the indexing of both lists below valid.
        if (otherParts.Count() != parts.Count() || otherPositions != positions)
            continue;
        bool same = true;
        size_t run = 0;
        for (int32_t p = 0; p < parts.Count() && same; ++p) {
            if (run < positions.size() && positions[run] == p) {
                ++run;
                continue;
            }
            same = otherParts[p] == parts[p];
        }
        if (same)
            result.AppendDoubling(names[i]);
    }
    return result;
}

// Lists the names that agree up to run k, or just the first name of each group that also agrees up
// to run k - 1. For "a1_01", "a1_02" and "a2_01" with k = 1, the leaders are "a1_01" and "a2_01".
// With k = 0 no later run is left to group by, so the names come back as they are.
cWStringList ListNumberGroups(const cWString& name, const cWStringList& names, int32_t k, bool leadersOnly) {
    cWStringList candidates = FilterNamesByPrefix(GetNumberedNamePrefix(name, k), names);
    if (!leadersOnly || k == 0)
        return candidates;
    cWStringList leaders;
    // Each round drops at least the leader itself, so the loop ends. The input order is kept,
    // which makes the first listed name of a group its leader.
    while (candidates.Count() > 0) {
        const cWString leader = candidates[0];
        leaders.AppendDoubling(leader);
        const cWString groupPrefix = GetNumberedNamePrefix(leader, k - 1);
        cWStringList rest;
        for (int32_t i = 1; i < candidates.Count(); ++i)
            if (!BeginsWithNoCase(candidates[i], groupPrefix))
                rest.AppendDoubling(candidates[i]);
        candidates = rest;
    }
    return leaders;
}

namespace {

constexpr uint32_t kTextSplitImportGauge = 9580050;

// One split import: the reference file's folder, its name, the names of the folder that have its pattern, the new
// document and the progress gauge.
class cSplitImport {
public:
    cSplitImport(cPanelImportFootage& state, int32_t maxRuns)
        : mState(state), mReference(state.path),
          mGauge(nBase::nUserInteraction::LocalizedText(kTextSplitImportGauge), true, false) {
        mFolder = mReference.GetParent();
        mName = mReference.GetFileName();
        cWStringList parts;
        std::vector<int32_t> positions;
        SplitNumberedName(mName, maxRuns, parts, positions);
        cWStringList names;
        // A folder that cannot be listed leaves nothing to import.
        GetOSFileSystem()->List(mFolder, names, kSortName, kListSkipDotEntries);
        mMatching = FilterNamesByPattern(parts, positions, names, maxRuns);
    }

    const cWString& Name() const { return mName; }
    const cWStringList& Matching() const { return mMatching; }
    bool Stopped() const { return mStopped; }

    // Makes the document; false when it cannot be made.
    bool Begin(int32_t total) {
        mGauge.SetTotal(total);
        mDocument = mState.CreateFootageDocument();
        return mDocument != nullptr;
    }
    cStoryboard* Document() const { return mDocument; }

    // The file into the clip, which is named on success and counted on the gauge; false when it failed or the user
    // stopped the import (Stopped() tells which).
    bool Fill(cStoryboard::cDrawing* clip, const cWString& file, bool asSequence, const cWString& clipName) {
        if (clip == nullptr ||
            mState.ImportFileIntoClip(clip, cFilePath::Combine(mFolder, file), asSequence) == nullptr)
            return false;
        clip->SetName(clipName);
        // The gauge moves after the clip has been filled and named, so stopping keeps the clip
        // just finished.
        if (mGauge.Step()) {
            mStopped = true;
            return false;
        }
        return true;
    }

    // The shot's clip for the index: the first clip it holds for index 0, else a new clip at its end.
    static cStoryboard::cDrawing* ClipOf(cStoryboard::cShot* shot, int32_t index) {
        if (shot == nullptr)
            return nullptr;
        // Reusing the clip that is already there avoids leaving an empty one at the front of the
        // shot. ShotOf does the same with the document's first shot.
        if (index == 0 && shot->CountDrawings() > 0)
            return shot->GetDrawing(0);
        return shot->InsertNewDrawing(shot->CountDrawings());
    }

    // The first shot for index 0, else a new shot at the end.
    cStoryboard::cShot* ShotOf(int32_t index) {
        if (index == 0 && mDocument->CountShots() > 0)
            return mDocument->GetShot(0);
        return mDocument->InsertShot(mDocument->CountShots(), true);
    }

    // The document takes the reference's path without its extension and becomes the current one.
    bool End() {
        cFilePath documentPath = mReference;
        documentPath.RemoveExtension();
        mDocument->SetFilePath(documentPath);
        // Activation can wait until the end because the files go into clips passed explicitly, not
        // into the current document.
        mDocument->Activate();
        mGauge.Hide();
        return true;
    }

private:
    cPanelImportFootage& mState;
    cFilePath mReference;
    cFilePath mFolder;
    cWString mName;
    cWStringList mMatching;
    cAIGauge mGauge;
    cStoryboard* mDocument = nullptr;
    bool mStopped = false;
};

// The text of the name's last digit run (the whole name without one).
cWString LastDigitRun(const cWString& name) {
    cWStringList parts;
    std::vector<int32_t> positions;
    SplitNumberedName(name, 1, parts, positions);
    return positions.empty() ? name : parts[positions[0]];
}

// The name without its extension.
cWString NameWithoutExtension(const cWString& name) {
    cFilePath path(name);
    path.RemoveExtension();
    return path.GetFileName();
}

} // namespace

// One clip per matching file, all in the first shot and named by the file's last number. A file
// that fails, or a stop by the user, ends the loop; the clips made so far are kept and the import
// still counts as done.
bool cPanelImportFootage::ImportSplitFiles() {
    cSplitImport run(*this, 1);
    const cWStringList& files = run.Matching();
    if (!run.Begin(files.Count()))
        return false;
    cStoryboard::cShot* shot = run.Document()->GetShot(0);
    for (int32_t i = 0; i < files.Count(); ++i)
        if (!run.Fill(cSplitImport::ClipOf(shot, i), files[i], false, LastDigitRun(files[i])))
            break;
    return run.End();
}

bool cPanelImportFootage::ImportSplitSequences() {
    // Two runs may vary: the last is the frame number, the one before it tells the sequences
    // apart.
    cSplitImport run(*this, 2);
    const cWStringList leaders = ListNumberGroups(run.Name(), run.Matching(), 1, true);
    if (!run.Begin(leaders.Count()))
        return false;
    cStoryboard::cShot* shot = run.Document()->GetShot(0);
    for (int32_t i = 0; i < leaders.Count(); ++i) {
        // A sequence's clip is named with its own number, the digit run that tells the sequences apart.
        cWStringList parts;
        std::vector<int32_t> positions;
        SplitNumberedName(leaders[i], 2, parts, positions);
        const cWString clipName = positions.size() >= 2 ? parts[positions[1]] : LastDigitRun(leaders[i]);
        if (!run.Fill(cSplitImport::ClipOf(shot, i), leaders[i], true, clipName))
            break;
    }
    return run.End();
}

// One shot per value of the second-last number, with one clip for each file in it. The clips all
// take the reference file's name without its extension.
bool cPanelImportFootage::ImportSplitShotFiles() {
    cSplitImport run(*this, 2);
    const cWStringList shots = ListNumberGroups(run.Name(), run.Matching(), 1, true);
    std::vector<cWStringList> files;
    int32_t total = 0;
    for (int32_t i = 0; i < shots.Count(); ++i) {
        // The files are listed before the document is made because the gauge needs the total
        // first; the lists are then kept for the import loop.
        files.push_back(ListNumberGroups(shots[i], run.Matching(), 0, false));
        total += files.back().Count();
    }
    if (!run.Begin(total))
        return false;
    const cWString clipName = NameWithoutExtension(run.Name());
    // A file that fails ends only its own shot, and the next shot is still tried. Only a stop by
    // the user ends the outer loop.
    for (int32_t i = 0; i < shots.Count() && !run.Stopped(); ++i) {
        cStoryboard::cShot* shot = run.ShotOf(i);
        for (int32_t j = 0; j < files[size_t(i)].Count(); ++j)
            if (!run.Fill(cSplitImport::ClipOf(shot, j), files[size_t(i)][j], false, clipName))
                break;
    }
    return run.End();
}

// Uses three runs: shot, sequence and frame, from left to right. If the reference name has only
// two, the prefix for run 2 is the whole name; the reference is then the one shot leader, and the
// sequences all go into a single shot.
bool cPanelImportFootage::ImportSplitShotSequences() {
    cSplitImport run(*this, 3);
    const cWStringList shots = ListNumberGroups(run.Name(), run.Matching(), 2, true);
    std::vector<cWStringList> clips;
    int32_t total = 0;
    for (int32_t i = 0; i < shots.Count(); ++i) {
        clips.push_back(ListNumberGroups(shots[i], run.Matching(), 1, true));
        total += clips.back().Count();
    }
    if (!run.Begin(total))
        return false;
    for (int32_t i = 0; i < shots.Count() && !run.Stopped(); ++i) {
        cStoryboard::cShot* shot = run.ShotOf(i);
        const cWStringList& leaders = clips[size_t(i)];
        for (int32_t j = 0; j < leaders.Count(); ++j)
            if (!run.Fill(cSplitImport::ClipOf(shot, j), leaders[j], true, GetNumberedNamePrefix(leaders[j], 0)))
                break;
    }
    return run.End();
}
