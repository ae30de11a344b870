// Opening what a peer sent, once the transfer is complete: a project as a new document named into the receive
// folder, a clip into the current document or as a new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"

namespace {

std::vector<std::string>& Warnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void RecordWarning(const cWString& text, const cWString&) {
    const cNarrowText narrow(text, true);
    Warnings().emplace_back(narrow.View());
}

class ShareReceivedFiles : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        Warnings().clear();
        nBase::nUserInteraction::SetWarningHook(&RecordWarning);
        nShare::SetReceiveFolder(cFilePath(u"/received/here"));
    }
    void TearDown() override {
        nShare::SetReceiveFolder(cFilePath());
        cProjectTest::TearDown();
    }

    // A receive job that completed with these bytes.
    static cShareServerServiceSendFile* Completed(cFileCache* file, const cWString& name, int32_t kind) {
        auto* job = new cShareServerServiceSendFile(nullptr, file, name, kind);
        cConfigFile record;
        cGUID id;
        id.Create();
        record.SetString(u"s", u"r_id", id.ToString());
        record.SetBool(u"s", u"r_completed", true);
        record.SetString(u"s", u"r_filename", name);
        record.SetInt(u"s", u"r_filekind", kind);
        job->Load(record, u"s", u"r");
        return job;
    }

    // The current clip of a document of the size, as the Clip menu's send writes it.
    static cFileCache* ClipBytes(int32_t width, int32_t height) {
        cStoryboard* document = NewDocument(width, height);
        auto* file = new cFileCache();
        file->SetMode(2);
        {
            cTagFile tags(file, true);
            EXPECT_EQ(document->GetDrawingAt(0)->Save(tags), 0);
        }
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        delete document;
        return file;
    }
};

TEST_F(ShareReceivedFiles, AProjectOpensNamedIntoTheReceiveFolderAndDamagedBytesDoNot) {
    cStoryboard* sent = NewDocument(40, 24);
    sent->InsertShot(1, true);
    auto* file = new cFileCache();
    file->SetMode(2);
    {
        cTagFile tags(file, true);
        ASSERT_EQ(sent->Write(tags, u"scene"), 0);
    }
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    delete sent;

    cShareServerServiceSendFile* job = Completed(file, u"../../outside/scene", kShareKindProject);
    ASSERT_EQ(job->OpenReceivedFile(false), 0);
    cStoryboard* opened = GetCurrentStoryboard();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDrawingCount(), 2);
    const cNarrowText path(opened->GetPath().GetText(), true);
    EXPECT_EQ(std::string(path.View()), "/received/here/scene.crvp");
    // It can be opened again while the job is there.
    EXPECT_EQ(job->OpenReceivedFile(false), 0);
    delete job;

    auto* junk = new cFileCache();
    junk->Write("not a project at all", 20);
    cShareServerServiceSendFile* broken = Completed(junk, u"junk.crvp", kShareKindProject);
    EXPECT_EQ(broken->OpenReceivedFile(false), nShare::kShareNotOpened);
    delete broken;
}

TEST_F(ShareReceivedFiles, AClipJoinsTheCurrentDocumentOnlyAtItsSize) {
    cStoryboard* current = NewDocument(40, 24);
    current->Activate();
    ASSERT_EQ(GetCurrentStoryboard(), current);

    cShareServerServiceSendFile* same = Completed(ClipBytes(40, 24), u"take", kShareKindClip);
    SetCurrentStoryboard(current);
    ASSERT_EQ(same->OpenReceivedFile(true), 0);
    ASSERT_EQ(current->CountShots(), 2);
    EXPECT_EQ(current->GetShot(1)->CountDrawings(), 1);
    EXPECT_EQ(current->GetCurrentDrawing(), current->GetShot(1)->GetDrawing(0));
    EXPECT_TRUE(Warnings().empty());
    delete same;

    // Another size: a warning, and the new shot stays, empty.
    cShareServerServiceSendFile* other = Completed(ClipBytes(64, 48), u"wide", kShareKindClip);
    SetCurrentStoryboard(current);
    ASSERT_EQ(other->OpenReceivedFile(true), 0);
    ASSERT_EQ(current->CountShots(), 3);
    EXPECT_EQ(current->GetShot(2)->CountDrawings(), 0);
    EXPECT_EQ(Warnings().size(), 1u);

    // Not into the current document: a new document of the clip's size becomes current.
    SetCurrentStoryboard(current);
    ASSERT_EQ(other->OpenReceivedFile(false), 0);
    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, current);
    EXPECT_EQ(made->GetWidth(), 64);
    EXPECT_EQ(made->GetHeight(), 48);
    ASSERT_EQ(made->CountShots(), 1);
    EXPECT_EQ(made->GetShot(0)->CountDrawings(), 1);
    EXPECT_EQ(current->CountShots(), 3);
    delete other;
}

} // namespace
