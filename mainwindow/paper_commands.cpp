/*
 * Binds four script command names to handlers that hand their argument text to the paper
 * functions; the two queries append a reply to the command context, while the two that change or
 * create a paper append nothing.
 */
#include "mainwindow/paper_commands.h"

#include "foundation/wide_string.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/paper.h"

namespace {

void CvPaper(cCommandContext& context, const cWString& arguments) {
    (void)context;
    SetPaperSettingsFromText(arguments);
}

void CvPaperInfo(cCommandContext& context, const cWString& arguments) {
    (void)arguments;
    AppendCommandResult(context, GetPaperSettingsText(false));
}

void CvPaperEnum(cCommandContext& context, const cWString& arguments) {
    // Text that is no number reads as 0, so it asks for index 0.
    AppendCommandResult(context, GetPaperNameByIndex(arguments.ToInt()));
}

void CvPaperFromBrush(cCommandContext& context, const cWString& arguments) {
    (void)context;
    CreatePaperFromBrush(arguments);
}

} // namespace

void InstallPaperCommands() {
    SetCommandHandler("cv_paper", CvPaper);
    SetCommandHandler("cv_paperinfo", CvPaperInfo);
    SetCommandHandler("cv_paperenum", CvPaperEnum);
    SetCommandHandler("cv_paperfrombrush", CvPaperFromBrush);
}
