#pragma once
// The missing file question: a project names a file (a layer's external picture, a sound track's file, an image
// guideline's picture) that is neither at its stored place nor in any folder of the load's search list. The modal
// dialog names the file and the folders searched and offers four answers: locate it, locate it and remember its
// folder, skip it, skip every further missing file of this load. User-interface thread only.
#include <cstdint>

#include "foundation/file_path.h"

class cAIRequester;

// The kinds of missing file.
inline constexpr int32_t kMissingLayerImage = 1;
inline constexpr int32_t kMissingSound = 2;
inline constexpr int32_t kMissingGuidelineImage = 3;

// The answers (0: nobody was asked).
inline constexpr int32_t kMissingNotAsked = 0;
inline constexpr int32_t kMissingLocate = 1;
inline constexpr int32_t kMissingLocateAndRemember = 2;
inline constexpr int32_t kMissingSkip = 3;
inline constexpr int32_t kMissingSkipAll = 4;

// Gadgets of the dialog: the answers' toggles and their texts, and the confirm button.
inline constexpr int32_t kMissingFirstFolderRow = 14;
inline constexpr int32_t kMissingConfirm = 10013;

class cPanelAlternativePaths {
public:
    // The question about the missing file, the search list (not owned) being the folders searched; answer 1.
    cPanelAlternativePaths(const cFilePath& missing, const cFilePathList* searchList, int32_t kind);
    virtual ~cPanelAlternativePaths();
    cPanelAlternativePaths(const cPanelAlternativePaths&) = delete;
    cPanelAlternativePaths& operator=(const cPanelAlternativePaths&) = delete;

    // Shows the dialog modally; the answer (1 to 4) once it is gone.
    int32_t Run();
    int32_t GetAnswer() const { return mAnswer; }
    cAIRequester* GetWindow() const { return mWindow; }
    // The window's height in interface units for the search list.
    int32_t WindowHeight() const;
    int64_t OnEvent(uint32_t code, void* data);

private:
    void BuildGadgets();
    void ShowAnswer();

    cFilePath mMissing;
    const cFilePathList* mSearchList;
    int32_t mKind;
    cAIRequester* mWindow = nullptr;
    int32_t mAnswer = kMissingLocate;
};

namespace nAlternativePaths {
// The file chooser the locate answers open (titled with and started at the missing path): true with the chosen
// file. The default is the program's own file chooser; tests install answers.
using tChooseFile = bool (*)(const cFilePath& missing, cFilePath& chosen);
void SetFileChooser(tChooseFile chooser);
// Whether questions can be shown at all: a run without a screen asks nothing. The default says yes.
using tCanAsk = bool (*)();
void SetCanAsk(tCanAsk canAsk);
// The dialog itself (tests replace it): the answer for the missing file.
using tAsk = int32_t (*)(const cFilePath& missing, const cFilePathList* searchList, int32_t kind);
void SetDialog(tAsk ask);
} // namespace nAlternativePaths

// What a loader asks about one missing file: 0 when nothing could be asked (no screen, or the search list's or the
// program's no-prompt flag set), else the dialog's answer. The loader acts on it: 4 sets its list's no-prompt flag,
// 2 adds the chosen file's folder to the list.
int32_t AskMissingFileQuestion(int32_t kind, const cFilePath& missing, const cFilePathList& searchList);
// The question and, for the locate answers, the file chooser: the answer with chosen set for 1 and 2 (a cancelled
// chooser answers 3).
int32_t AskForMissingFile(int32_t kind, const cFilePath& missing, const cFilePathList& searchList, cFilePath& chosen);
// The file chooser the locate answers open.
bool ChooseMissingFile(const cFilePath& missing, cFilePath& chosen);
