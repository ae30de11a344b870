#pragma once
// The storyboard's HTML export pages. The export writes a small web site: one XHTML 1.0 Strict page per page style
// (cExportHTMLSingle) and, when two or more styles are exported, an index page (cExportHTMLIndex) that links them.
// A page owns its text, its output folder and file names, and the lists of style sheet writers (cExportCSS family)
// and script writers (cExportJS family) whose files it links and writes into its resource folder.
//
// The export run: construct the pages; give each its writers (SetStyleSheetWriters (CreateStyleSheetWriters ()) and
// SetScriptWriters (CreateScriptWriters ()); the index appends with the Add forms); place each page (SetOutputFile
// for the index, SetFolder and SetPageName for a style page); SetWriterFolders; then Build and Write.
//
// Every operation that can fail returns 0 or a four-character code ('mkdi', 'open', 'writ', 'stop', ...).
#include <cstdint>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cRGBABlock;
class cWStringList;

// Makes a text safe inside XHTML text and attribute values, in place: "&" first (so an entity already in the text
// is escaped again), then the double quote, "<", ">" and the apostrophe, then every line feed becomes "<br />".
// Carriage returns are kept. Returns 0.
int32_t EscapeHTML(cWString& text);

// The product web site that the page header and footer link to.
extern const char16_t kStoryboardExportSiteAddress[];
// The no-break space of an empty page cell, as a character reference: XHTML read as plain XML (without its document
// type definition) knows no "&nbsp;".
extern const char16_t kExportNoBreakSpace[];

class cStoryboard::cExportHTML {
public:
    // Folder empty (operating system's file system), names and page text empty, both writer lists empty.
    explicit cExportHTML(const cFilePath& templateFolder);
    // Deletes every style sheet writer and every script writer.
    virtual ~cExportHTML();
    cExportHTML& operator=(const cExportHTML&) = delete;

    // A new page of the same class: every field copied, every writer of both lists cloned in list order.
    virtual cExportHTML* Clone() const = 0;

    // The last component of the path is the page name, the rest the folder (SetFolderAndName).
    virtual void SetOutputFile(const cFilePath& path);
    virtual void SetFolderAndName(const cFilePath& folder, const cWString& name);
    virtual void SetFolder(const cFilePath& folder);
    // Page name, resource folder name and image folder name from a name: separators, colon, asterisk, question
    // mark, double quote, angle brackets, vertical bar and control characters become "_", a last ".html" or ".htm"
    // (exact case) is dropped; the page is that base + ".html", both folders that base + "_files". Each is one file
    // name inside the page's folder whatever the name held.
    virtual void SetPageName(const cWString& name);
    virtual void SetResourceFolderName(const cWString& name);
    virtual void SetImageFolderName(const cWString& name);
    virtual const cFilePath& GetTemplateFolder() const;
    virtual const cFilePath& GetFolder() const;
    virtual const cWString& GetPageName() const;
    virtual const cWString& GetResourceFolderName() const;
    virtual const cWString& GetImageFolderName() const;
    virtual cFilePath GetPagePath() const;
    virtual cFilePath GetResourceFolderPath() const;
    virtual cFilePath GetImageFolderPath() const;
    // cExportCSS* and cExportJS*, owned by the page.
    virtual const cPointerArray& GetStyleSheetWriters() const;
    virtual const cPointerArray& GetScriptWriters() const;
    // The Set forms delete every writer the page holds, then take over the given ones (the caller keeps only its
    // array); the Add forms append a non-empty list or a non-null writer. Each returns 0.
    virtual int32_t SetStyleSheetWriters(const cPointerArray& writers);
    virtual int32_t SetStyleSheetWriter(cExportCSS* writer);
    virtual int32_t AddStyleSheetWriters(const cPointerArray& writers);
    virtual int32_t AddStyleSheetWriter(cExportCSS* writer);
    virtual int32_t SetScriptWriters(const cPointerArray& writers);
    virtual int32_t SetScriptWriter(cExportJS* writer);
    virtual int32_t AddScriptWriters(const cPointerArray& writers);
    virtual int32_t AddScriptWriter(cExportJS* writer);
    // SetStyleSheetFolders, then (when 0) SetScriptFolders.
    virtual int32_t SetWriterFolders();
    // BuildStyleSheets, BuildScripts, BuildPage: the first non-zero code ends the sequence.
    virtual int32_t Build();
    // WriteStyleSheets, WriteScripts, WritePage: the first non-zero code ends the sequence.
    virtual int32_t Write();
    // Every writer's folder becomes GetResourceFolderPath; 0.
    virtual int32_t SetStyleSheetFolders();
    virtual int32_t SetScriptFolders();
    // Build every writer, all of them; the last non-zero code, else 0.
    virtual int32_t BuildStyleSheets();
    virtual int32_t BuildScripts();
    // Fills the page text afresh.
    virtual int32_t BuildPage() = 0;
    // Write each writer in order; stops at and returns the first non-zero code.
    virtual int32_t WriteStyleSheets();
    virtual int32_t WriteScripts();
    // Makes the folder with its parents ('mkdi'), then writes the page text as UTF-8 to GetPagePath (the open
    // code, 'writ', or the close code).
    virtual int32_t WritePage();

    const cWString& GetPageText() const { return mPageText; }

protected:
    // Copies every field; the writers are cloned.
    cExportHTML(const cExportHTML& other);

    // The frame shared by both page kinds, over the page text.
    // The page text afresh: the document type line and the html start tag.
    void BeginPage();
    // The head: content type and language, the document name as title, a link per style sheet (general, then
    // screen, then print over the whole list) and per script.
    void AppendHead(cStoryboard* document);
    // The footer division: generator, date and time.
    void AppendFooter();
    // One line: tabs tab characters, the text and a line feed.
    void AppendLine(int32_t tabs, const cWString& text);
    void AppendLine(int32_t tabs, const char16_t* text);

    cFilePath mTemplateFolder;
    cFilePath mFolder;
    cWString mPageName;
    cWString mResourceFolderName;
    cWString mImageFolderName;
    cWString mPageText;
    cPointerArray mStyleSheetWriters; // cExportCSS*, owned
    cPointerArray mScriptWriters;     // cExportJS*, owned

private:
    void DeleteStyleSheetWriters();
    void DeleteScriptWriters();
};

// The index page: the document's properties and a link to every style page (in the folder "content" inside the
// index's resource folder).
class cStoryboard::cExportHTMLIndex : public cStoryboard::cExportHTML {
public:
    // styles: cExportHTMLSingle*, copied element by element; the pages are not owned.
    cExportHTMLIndex(const cFilePath& templateFolder, cStoryboard* document, const cPointerArray& styles);
    ~cExportHTMLIndex() override;

    cExportHTML* Clone() const override;
    int32_t BuildPage() override;
    int32_t WritePage() override;

    // The index's style sheet writer "style_global" from the templates of "export_data_index".
    virtual cPointerArray CreateStyleSheetWriters();
    // One script writer "script" loaded from "export_data_index/script.js" of the template folder.
    virtual cPointerArray CreateScriptWriters();
    virtual cStoryboard* GetStoryboard() const;
    virtual int32_t BuildHead();
    virtual int32_t BuildBody();
    virtual int32_t BuildHeader();
    virtual int32_t BuildContent();
    virtual int32_t BuildFooter();

    const cPointerArray& GetStyles() const { return mStyles; }

protected:
    cExportHTMLIndex(const cExportHTMLIndex& other);

    cStoryboard* mDocument;
    cPointerArray mStyles; // cExportHTMLSingle*, not owned
};

// One style page: every scene and clip of the storyboard in one page style.
class cStoryboard::cExportHTMLSingle : public cStoryboard::cExportHTML {
public:
    cExportHTMLSingle(const cFilePath& templateFolder, cStoryboard* document);
    ~cExportHTMLSingle() override;

    cExportHTML* Clone() const override;
    int32_t BuildPage() override;
    // The base WritePage, then the image folder ('mkdi'), every clip's images under a progress gauge ('stop' when
    // the user stops it), the logos and banners.
    int32_t WritePage() override;

    virtual cStoryboard* GetStoryboard() const;
    virtual void SetStyleName(const cWString& name);
    // The style name, or MakeDefaultStyleName when it is empty.
    virtual cWString GetStyleName() const;
    // The stored style name, even when empty.
    virtual cWString GetStyleNameText() const;
    // A name made from the options with localised words.
    virtual cWString MakeDefaultStyleName() const;
    // The name itself when no used name equals it, else base + "_" + n + extension for the first free n = 0, 1, ...
    virtual cWString MakeUniquePageName(const cWString& name, const cWStringList& usedNames) const;
    virtual void SetDescription(const cWString& text);
    virtual const cWString& GetDescription() const;
    virtual const cWString& GetAuthorCopyright() const;
    virtual void SetAuthorCopyright(const cWString& text);
    virtual const cWString& GetAuthorURL() const;
    virtual void SetAuthorURL(const cWString& text);
    virtual const cFilePath& GetAuthorLogoBig() const;
    virtual void SetAuthorLogoBig(const cFilePath& path);
    virtual const cFilePath& GetAuthorLogoSmall() const;
    virtual void SetAuthorLogoSmall(const cFilePath& path);
    virtual int32_t GetExportFileAnimation() const;
    virtual void SetExportFileAnimation(int32_t on);
    // Colours 0xAARRGGBB.
    virtual const uint32_t& GetSceneBackgroundColorEven() const;
    virtual void SetSceneBackgroundColorEven(const uint32_t& color);
    virtual const uint32_t& GetSceneBackgroundColorOdd() const;
    virtual void SetSceneBackgroundColorOdd(const uint32_t& color);
    // The seven option setters store the value as given, then BuildDescription.
    virtual void SetClipOrientation(int32_t value);
    virtual int32_t GetClipOrientation() const;
    virtual void SetClipSeparation(int32_t value);
    virtual int32_t GetClipSeparation() const;
    virtual void SetClipDisplayInfos(int32_t value);
    virtual int32_t GetClipDisplayInfos() const;
    virtual void SetClipPreviewSize(int32_t value);
    virtual int32_t GetClipPreviewSize() const;
    virtual void SetClipPreviewImageView(int32_t value);
    virtual int32_t GetClipPreviewImageView() const;
    virtual void SetClipPreviewAnimationView(int32_t value);
    virtual int32_t GetClipPreviewAnimationView() const;
    virtual void SetClipDisplayComments(int32_t value);
    virtual int32_t GetClipDisplayComments() const;
    // Rebuilds the description from the option values with localised labels.
    virtual void BuildDescription();
    // The style page's two style sheet writers, "style_global" and "style_generated".
    virtual cPointerArray CreateStyleSheetWriters();
    // One script writer "script_global" loaded from "export_data_global/script.js" of the template folder.
    virtual cPointerArray CreateScriptWriters();
    // The export file animation flag; the clip is not consulted.
    virtual bool HasAnimation(cDrawing* clip) const;
    // "scene_" + (scene index + 1) + "_clip_" + (clip index + 1).
    virtual cWString GetClipImageName(int32_t sceneIndex, int32_t clipIndex) const;
    virtual int32_t BuildHead();
    virtual int32_t BuildBody();
    virtual int32_t BuildHeader();
    virtual int32_t BuildContent();
    virtual int32_t BuildScene(cShot* shot);
    virtual int32_t BuildClip(cDrawing* clip);
    virtual int32_t BuildPreview(cDrawing* clip);
    virtual int32_t BuildFooter();
    virtual cWString GetSceneClass(cShot* shot) const;
    virtual cWString GetClipClass(cDrawing* clip) const;
    virtual cWString GetClipInnerLayoutClass(cDrawing* clip) const;
    // The number of comment texts shown: the set bits among the three low bits of the comments mask (3 for any
    // value above 7).
    virtual int32_t GetCommentCount() const;
    // The part of a region (x, y, width, height) that a box of the given size shows at the pixel aspect ratio.
    virtual void FitRegion(int32_t x, int32_t y, int32_t width, int32_t height, double pixelAspectRatio,
                           int32_t boxWidth, int32_t boxHeight, int32_t& outX, int32_t& outY, int32_t& outWidth,
                           int32_t& outHeight) const;
    // Fills the preview with the clip's background and draws the rendered frame so that the rectangle covers it.
    virtual void DrawClipFrame(cDrawing* clip, cRGBABlock* frame, int32_t x, int32_t y, int32_t width, int32_t height,
                               double pixelAspectRatio, cRGBABlock* preview) const;
    // Image views 1 and 3: the clip's camera path over the preview, mapped from the rectangle.
    virtual void DrawCameraOverlay(cDrawing* clip, int32_t x, int32_t y, int32_t width, int32_t height,
                                   cRGBABlock* preview) const;
    // The still (and animated) preview files of a clip at path (without extension); existing files stay.
    virtual int32_t WriteClipImages(cDrawing* clip, const cFilePath& path);

protected:
    cExportHTMLSingle(const cExportHTMLSingle& other);

    cStoryboard* mDocument;
    cWString mStyleName;
    cWString mDescription;
    cWString mAuthorCopyright;
    cWString mAuthorURL;
    cFilePath mAuthorLogoBig;
    cFilePath mAuthorLogoSmall;
    int32_t mExportFileAnimation = 1;
    uint32_t mSceneBackgroundColorEven = 0xFFC80000u;
    uint32_t mSceneBackgroundColorOdd = 0xFF0000C8u;
    int32_t mClipOrientation = 1;
    int32_t mClipSeparation = 0;
    int32_t mClipDisplayInfos = 7;
    int32_t mClipPreviewSize = 1;
    int32_t mClipPreviewImageView = 1;
    int32_t mClipPreviewAnimationView = 2;
    int32_t mClipDisplayComments = 7;
};
