#pragma once
// The storyboard hand-over to the editorial application Flix: every frame of the clip (or of a range) becomes one
// panel written as a layered Photoshop document, and an XML file lists the panels with the project file they come
// from. The XML's element and attribute names are localised texts.
#include <cstdint>
#include <vector>

#include "formats/savers/builtin_savers.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cMultiProject;

class cSaverFlix : public cSaverProjectFile {
public:
    cSaverFlix();
    ~cSaverFlix() override;

    // The path with the extension ".xml".
    void SetOutputPath(const cWString& path) override;
    // The one frame as the range, then SaveProject; the range stays set.
    bool SaveClip(cMultiProject& clip, int32_t frame) override;
    // The XML file and one panel per frame of the range (the clip's frames without one): false, nothing written, for
    // an empty range or when no saved project file can be named (the user is warned); false when the XML file cannot
    // be written (no panel written) or a panel fails or the user stops (what was written stays).
    bool SaveProject(cMultiProject& clip) override;
    bool ConvertImage(cRGBABlock& image) override;
    bool IsMovie() override;
    bool HasWriter() override { return true; }

    // The project file the panels come from (must be an existing ".crvp"; else the clip's document's own file).
    void SetSourceProject(const cFilePath& path);
    // Inserted unchanged into the root element and into each panel element; empty texts take the defaults.
    void SetParameterTexts(const cWString& importText, const cWString& fileText);
    // The frames a and b in either order.
    void SetFrameRange(int32_t a, int32_t b);

    // The panel file names of `count` frames: the output path numbered, with the extension ".psd".
    std::vector<cWString> PanelPaths(int32_t count) const;

private:
    cFilePath mSourceProject;
    cWString mParametersImport;
    cWString mParametersFile;
    uint8_t mRange = 0;
    int32_t mRangeFirst = 0;
    int32_t mRangeLast = 0;
};

// The send step after a written hand-over: the link of the localised Flix address followed by the XML path
// (percent-escaped) is given to the program's link opener, which opens only a checked web address with the browser
// and never in an unattended run. True when the browser was started.
bool SendToFlix(const cWString& xmlPath);
// The link SendToFlix opens for the XML path.
cWString BuildFlixSendLink(const cWString& xmlPath);
// The program's link opener: installed at start-up; without one nothing is opened (false).
void SetFlixLinkOpener(bool (*opener)(const cWString& link));
